#include "engine/interface/gui_text.h"

#include "engine/scene/register.h"

namespace rl {

RL_COMPONENT(GuiText, RL_FIELDS(text, position, fontSize))

}  // namespace rl

#include "engine/gui.h"

#include "engine/register.h"

namespace rl {
RL_COMPONENT(Canvas)
}  // namespace rl

/*
 * Queues the component's text in the immediate-mode GUI, whose current transform scales its
 * position and size.
 */
#include "engine/interface/gui_text.h"

#include "engine/interface/immediate_gui.h"
#include "engine/scene/register.h"

namespace rl {

void GuiText::gui() { ImmediateGui::drawText(position, text, static_cast<float>(fontSize)); }

RL_COMPONENT(GuiText, RL_FIELDS(text, position, fontSize), RL_RANGE(fontSize, 1, 512))

}  // namespace rl

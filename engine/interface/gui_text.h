#pragma once
// The legacy GUI text element: a block of text on its own object, outside any canvas, that a
// component rewrites every frame (a dashboard readout), drawn in white in the immediate-mode
// GUI pass. Lines are broken at "\n".
#include <string>

#include "engine/base/math.h"
#include "engine/scene/component.h"

namespace rl {

class GuiText : public Component {
public:
    std::string text;
    Vec2 position{0.0f};  // screen pixels from the top-left corner
    int fontSize = 18;

    void gui() override;  // draws the text in the immediate-mode GUI pass
};

}  // namespace rl

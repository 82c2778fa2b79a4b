#pragma once
// Menu panels that slide in and out when an Animator's bool parameter changes.
#include <string>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/scene/component.h"

namespace rl {

// Slides the interface elements of its object and everything under it between two places
// chosen by a bool parameter of the Animator on the same object.
//
// While the object has no Animator, or its Animator is switched off, the chosen place is where
// the scene put the elements (offset 0); once the Animator is on, the parameter's value chooses
// (a parameter never set reads false). Whenever the chosen place changes, the panel eases from
// wherever it is to the new place over `seconds` of unscaled time, from the frame step that
// sees the change; a change in mid-slide starts a new slide from where that one had got to.
// The elements' own positions are moved, inactive ones too, so presses land where the
// elements are drawn.
//
// A slide is cut off when its object is switched off or removed: the elements stay where it
// had got to, and if the object comes back the slide goes on from there.
class PanelSlide : public Component {
public:
    std::string parameter;      // the Animator's bool parameter, e.g. "MenuPanel"
    Vec2 offsetWhenTrue{0.0f};  // reference-layout offset from where the scene placed the elements
    Vec2 offsetWhenFalse{0.0f};
    float seconds = 0.35f;  // length of a slide, in unscaled time (menus slide while the game is paused too)

    void frame() override;

    // Where the elements are now, from where the scene placed them.
    Vec2 offset() const { return offset_; }
    bool isSliding() const { return sliding_; }

private:
    Vec2 chosenOffset();

    Name parameterName_;
    Vec2 offset_{0.0f};
    Vec2 from_{0.0f}, to_{0.0f};
    float elapsed_ = 0;
    bool sliding_ = false;
    bool warned_ = false;
};

}  // namespace rl

#pragma once
// The on-screen touch controls: their layout (sized in millimetres), what touches on them do
// from frame to frame, and the mouse standing in for a finger. No window system or GL here, so
// that the rules are checked without a display; the window's GUI draws what these return.
//
// Screen positions here are drawable pixels from the top-left corner, except the touches
// handed to the input layer, which count from the bottom-left corner like the on-screen
// buttons' rectangles do.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input.h"
#include "engine/input/input_actions.h"

namespace rl {

struct TouchCircle {
    Vec2 centre{0.0f};
    float radius = 0;
    bool contains(Vec2 p) const;
};

struct TouchButton {
    Action action;
    TouchCircle area;
};

struct TouchLayout {
    TouchCircle stick;        // the move stick's home; a touch in the left half carries it along
    float stickReach = 0;     // how far the knob goes from the base
    std::vector<TouchButton> buttons;
    float lookFrom = 0;       // touches beginning right of this x (and on no button) look around
    Vec2 screen{0.0f};
};

// Sizes in millimetres, shrunk on a screen less than 60 mm tall so that everything still fits.
TouchLayout touchLayout(Vec2 screenSize, float pixelsPerMillimetre);

inline constexpr float kRunPush = 0.9f;  // the stick pushed this far forward also runs

class Preferences;

// How fast the view follows a finger, against the rates the controls were tuned with: `drag`
// for a drag on the right half, `aim` for the fire button's drag (aiming while firing).
struct TouchSensitivity {
    float drag = 1;
    float aim = 1;
};

// The options screen's stored settings: "Drag Status" (a quarter of its slider's value) and
// "Aim Status" (three times its slider's value), each against the slider at 1. Settings never
// stored, or not positive, leave the tuned rate.
inline constexpr const char* kDragStatusKey = "Drag Status";
inline constexpr const char* kAimStatusKey = "Aim Status";
TouchSensitivity touchSensitivity(const Preferences& prefs);

// Follows the touches from frame to frame. A touch belongs to what it began on, until it ends:
// a button holds its action, the left half drives the move stick (its base where the touch
// began), the rest of the right half drags the view, and the fire button's touch drags the view
// too, so the player can aim while firing.
class TouchControls {
public:
    struct Stick {
        bool held = false;
        Vec2 base{0.0f}, knob{0.0f};
    };

    // `touches` in screen pixels from the top-left corner.
    void update(const std::vector<Touch>& touches, const TouchLayout& layout);
    // Adds this frame's stick, drags (scaled by `sensitivity`) and buttons to `frame`.
    void addTo(InputFrame& frame, const TouchLayout& layout, float pixelsPerMillimetre, float unscaledSeconds,
               const TouchSensitivity& sensitivity = {}) const;

    const Stick& stick() const { return stick_; }
    bool buttonHeld(Action action) const;
    Vec2 move(const TouchLayout& layout) const;
    Vec2 lookDelta() const { return lookDelta_ + aimDelta_; }  // pixels this frame, +y down

private:
    enum class Role : std::uint8_t { None, Stick, Look, Button };
    struct Owned {
        Role role = Role::None;
        Action action = Action::Fire;
        Vec2 last{0.0f};
    };
    std::unordered_map<int, Owned> owned_;
    Stick stick_;
    Vec2 lookDelta_{0.0f};  // the right half's drags
    Vec2 aimDelta_{0.0f};   // the fire button's drag
};

// The mouse standing in for one finger: a press begins touch 0, moving while held moves it, the
// release ends it (reported for that one frame), and no touch while the button is up.
class MouseTouch {
public:
    std::optional<Touch> next(bool down, Vec2 position);

private:
    bool down_ = false;
    Vec2 last_{0.0f};
};

// The touches as the input layer reports them: from the bottom-left corner.
std::vector<Touch> touchesFromBottomLeft(std::vector<Touch> touches, float screenHeight);

}  // namespace rl

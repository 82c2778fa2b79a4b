#pragma once
// What the player can do, whichever device does it: the game's actions and what each writes in
// the input layer, the frame in which all sources (keyboard and mouse, gamepad, touch
// controls) merge what they want, and look rates. No window system or GL here, so that all of
// it is checked without a display.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/input/input.h"

namespace rl {

// ---------------------------------------------------------------------------------------------
// The actions.

enum class Action : std::uint8_t {
    MoveForward, MoveBack, MoveLeft, MoveRight,
    Fire, Aim, Run, Crouch, Jump, Reload, Silencer, Grenade, Knife,
    SwitchWeapon,  // the weapon inventory's next weapon, once per press
    KeyC, Pause, Menu,
    Enter,      // into the car beside the player, or out of the one driven
    Handbrake,  // the driven car's handbrake: the same button as the jump ("Jump")
    Count
};
inline constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

struct ActionTarget {
    enum class Kind : std::uint8_t { Move, Button, Key, Message };
    Kind kind = Kind::Button;
    Name name;            // the button, key or operation name
    Vec2 move{0.0f};      // Move: the direction it adds to ("Horizontal", "Vertical")
};
const ActionTarget& actionTarget(Action action);
// A short name for the on-screen controls and the key table.
std::string_view actionLabel(Action action);

// ---------------------------------------------------------------------------------------------
// Look rates: a pointer or drag delta turned into look-axis units per second, by the screen's
// physical size, so the view turns alike on every screen and at every frame rate.

// With the look components' default sensitivities one unit of look axis turns the view by 3
// degrees per second, so these turn a millimetre of travel into about 0.5 degree for the mouse
// (the cursor covers the screen quickly), 3 degrees for a finger's drag, and a fully pushed
// right stick into 180 degrees per second.
inline constexpr float kMouseLookPerMillimetre = 0.17f;
inline constexpr float kTouchLookPerMillimetre = 1.0f;
inline constexpr float kGamepadLookRate = 60.0f;

// Look-axis units per second for a travel of `deltaPixels` during a frame of `unscaledSeconds`.
// A frame of no length gives 0 rather than an infinite rate.
float lookRate(float deltaPixels, float pixelsPerMillimetre, float unscaledSeconds, float perMillimetre);

// ---------------------------------------------------------------------------------------------
// The merged frame and its write into the input layer.

// One frame of everything the sources want, merged.
struct InputFrame {
    Vec2 move{0.0f};  // "Horizontal", "Vertical", each clamped into [-1, 1]
    Vec2 look{0.0f};  // "Mouse X", "Mouse Y": rates, positive right and up
    std::array<bool, kActionCount> held{};
    int wheelSwitches = 0;  // weapon switches asked by the mouse wheel this frame
    LookSource lookSource = LookSource::None;  // what moved the look this frame, if anything

    bool holds(Action a) const { return held[static_cast<std::size_t>(a)]; }
    void hold(Action a) { held[static_cast<std::size_t>(a)] = true; }
};

// Writes a merged frame into the input layer: the move and look axes, and every button and key
// named by an action (held while any source holds any action that names it). Only what changed since its last write
// is written, so a script can drive the same names alongside; the frame's look source, when it
// has one, becomes the layer's last look source. Returns whether the weapon should
// be switched this frame: once for each new press of a switch action, once for any wheel turn.
class InputWriter {
public:
    bool write(Input& input, const InputFrame& frame);

private:
    std::array<bool, kActionCount> held_{};
    bool keyCHeld_ = false;
    std::array<float, 4> axes_{};  // "Horizontal", "Vertical", "Mouse X", "Mouse Y"
};

}  // namespace rl

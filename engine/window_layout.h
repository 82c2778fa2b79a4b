#pragma once
// The window's layout and input mapping, kept free of any window system or GL so that it can
// be checked without a display. The window's GUI (engine/window/window_gui.cpp) only reads
// devices into the plain states below and draws what these functions return.
//
//   - The reference layout: the retained interface is laid out on a 1280 x 720 canvas from the
//     top-left corner. It is scaled to the window by the smaller of the two factors, so it keeps
//     its aspect, and centred; the strips left over on the longer side stay empty.
//   - What the retained canvases draw this frame, as screen rectangles.
//   - Look rates: a pointer or drag delta turned into look-axis units per second, by the
//     screen's physical size, so the view turns alike on every screen and at every frame rate.
//   - The keyboard, mouse and gamepad bindings, and how all sources together write the input
//     layer once per frame.
//   - The on-screen touch controls (sized in millimetres) and what touches on them do.
//
// Screen positions here are drawable pixels from the top-left corner, except the touches
// handed to the input layer, which count from the bottom-left corner like the on-screen
// buttons' rectangles do.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/name.h"

namespace rl {

class Scene;

// ---------------------------------------------------------------------------------------------
// The reference layout.

inline constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

struct ReferenceLayout {
    float scale = 1;
    Vec2 offset{0.0f};  // where the reference canvas's top-left corner lands, in pixels
    Vec2 screen = kReferenceSize;  // the whole drawable, in pixels

    Vec2 toScreen(Vec2 reference) const { return offset + reference * scale; }
    Vec2 toReference(Vec2 screen) const { return (screen - offset) / scale; }
};

// The layout for a drawable of that size (a size of 0 or less counts as 1 pixel).
ReferenceLayout referenceLayout(Vec2 screenSize);

// ---------------------------------------------------------------------------------------------
// The retained canvases.

struct CanvasDraw {
    enum class Kind : std::uint8_t { Rect, Sprite, Text };
    Kind kind = Kind::Rect;
    Vec4 rect{0.0f};     // screen pixels: x, y, width, height; a partly filled image: the filled part
    Vec4 colour{1.0f};   // alpha is the opacity drawn with: the colour's alpha times the fade
    std::string_view text;  // Text: what it says; Rect, Sprite: the texture or sprite name
    float fontSize = 0;  // Text: in screen pixels
    float fill = 1;      // Sprite: the share of the picture drawn, from its left edge
};

// Everything the active canvases draw, bottom first: canvases in creation order, and under each
// one its live elements in tree order (an object's own elements before its children's). An
// element under a canvas of its own belongs to that one, and a switched-off canvas hides the
// elements that belong to it. Fully transparent elements, empty texts, texts of no size and
// empty fills are left out. The views into the elements' strings last until the scene changes.
std::vector<CanvasDraw> collectCanvasDraws(const Scene& scene, const ReferenceLayout& layout);

// ---------------------------------------------------------------------------------------------
// Look rates.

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
// What the player can do, whichever device does it, and what each writes in the input layer.

enum class Action : std::uint8_t {
    MoveForward, MoveBack, MoveLeft, MoveRight,
    Fire, Aim, Run, Crouch, Jump, Reload, Silencer, Grenade, Knife,
    SwitchWeapon,  // the weapon inventory's next weapon, once per press
    KeyC, Pause, Menu,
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

// The keys and mouse buttons the window reads.
enum class DeviceKey : std::uint8_t {
    W, A, S, D, Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, Space,
    R, F, G, V, Q, C, P, Escape,
    MouseLeft, MouseRight,
    Count
};
inline constexpr std::size_t kDeviceKeyCount = static_cast<std::size_t>(DeviceKey::Count);

struct KeyBinding {
    DeviceKey key;
    Action action;
    std::string_view label;  // as the key table shows it
};
// Every keyboard and mouse binding, in the order the key table lists them.
const std::vector<KeyBinding>& keyBindings();

// A gamepad in the standard layout, sticks in [-1, 1] with +y down, triggers in [0, 1].
struct GamepadState {
    Vec2 leftStick{0.0f}, rightStick{0.0f};
    float leftTrigger = 0, rightTrigger = 0;
    enum Button : std::uint8_t {
        South, East, West, North, LeftBumper, RightBumper, Back, Start, Guide, LeftThumb, RightThumb,
        DpadUp, DpadRight, DpadDown, DpadLeft, ButtonCount
    };
    std::array<bool, ButtonCount> buttons{};
};

struct GamepadBinding {
    GamepadState::Button button;
    Action action;
    std::string_view label;
};
const std::vector<GamepadBinding>& gamepadBindings();

inline constexpr float kStickDeadZone = 0.15f;
inline constexpr float kTriggerPressed = 0.5f;  // a trigger holds its action from half way
// A stick with its dead zone taken out: 0 inside it, then rising from 0 to full length at the rim.
Vec2 stickWithDeadZone(Vec2 stick);

// One frame of everything the sources want, merged.
struct InputFrame {
    Vec2 move{0.0f};  // "Horizontal", "Vertical", each clamped into [-1, 1]
    Vec2 look{0.0f};  // "Mouse X", "Mouse Y": rates, positive right and up
    std::array<bool, kActionCount> held{};
    int wheelSwitches = 0;  // weapon switches asked by the mouse wheel this frame

    bool holds(Action a) const { return held[static_cast<std::size_t>(a)]; }
    void hold(Action a) { held[static_cast<std::size_t>(a)] = true; }
};

// What the keyboard and mouse say for one frame. The mouse looks only while the cursor is
// locked to the window: with a free cursor it is there to point at the interface.
struct DesktopState {
    std::array<bool, kDeviceKeyCount> down{};
    Vec2 mouseDelta{0.0f};  // window units, +y down
    float wheel = 0;        // notches this frame, either way
    bool mouseLooks = true;
    bool mouseButtons = true;  // false while the mouse acts as a touch

    bool isDown(DeviceKey k) const { return down[static_cast<std::size_t>(k)]; }
    void press(DeviceKey k) { down[static_cast<std::size_t>(k)] = true; }
};

void addDesktop(InputFrame& frame, const DesktopState& desktop, float pixelsPerMillimetre, float unscaledSeconds);
void addGamepad(InputFrame& frame, const GamepadState& pad);

// Writes a merged frame into the input layer: the move and look axes, and every button and key
// named by an action (held while any source holds it). Only what changed since its last write
// is written, so a script can drive the same names alongside. Returns whether the weapon should
// be switched this frame: once for each new press of a switch action, once for any wheel turn.
class InputWriter {
public:
    bool write(Input& input, const InputFrame& frame);

private:
    std::array<bool, kActionCount> held_{};
    std::array<float, 4> axes_{};  // "Horizontal", "Vertical", "Mouse X", "Mouse Y"
};

// ---------------------------------------------------------------------------------------------
// The on-screen touch controls.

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
    // Adds this frame's stick, drags and buttons to `frame`.
    void addTo(InputFrame& frame, const TouchLayout& layout, float pixelsPerMillimetre, float unscaledSeconds) const;

    const Stick& stick() const { return stick_; }
    bool buttonHeld(Action action) const;
    Vec2 move(const TouchLayout& layout) const;
    Vec2 lookDelta() const { return lookDelta_; }  // pixels this frame, +y down

private:
    enum class Role : std::uint8_t { None, Stick, Look, Button };
    struct Owned {
        Role role = Role::None;
        Action action = Action::Fire;
        Vec2 last{0.0f};
    };
    std::unordered_map<int, Owned> owned_;
    Stick stick_;
    Vec2 lookDelta_{0.0f};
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

// A button looked at once a frame, told also whether it was pressed or released since the last
// look (a slow frame can hide a release and a new press, or a whole click, between two looks).
// A release and a new press end the hold this frame, and the new one begins the next; a whole
// click is down this frame and up the next.
class PolledButton {
public:
    bool next(bool downNow, bool pressedSince, bool releasedSince);

private:
    bool down_ = false;
    bool releaseDue_ = false;
};

// The touches as the input layer reports them: from the bottom-left corner.
std::vector<Touch> touchesFromBottomLeft(std::vector<Touch> touches, float screenHeight);

}  // namespace rl

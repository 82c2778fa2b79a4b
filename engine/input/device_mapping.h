#pragma once
// The keyboard, mouse and gamepad mapped to the game's actions: the keys and buttons the window
// reads, their bindings in the order the key table lists them, the gamepad's dead zone, how one
// frame of each device adds to the merged input frame, and a button looked at once a frame
// that still catches a click between two looks. The window's GUI (engine/window/window_gui.cpp)
// only reads the devices into the plain states below; no window system or GL here, so that the
// mapping is checked without a display.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/input/input_actions.h"

namespace rl {

// The keys and mouse buttons the window reads.
enum class DeviceKey : std::uint8_t {
    W, A, S, D, Up, Down, Left, Right,
    LeftShift, RightShift, LeftCtrl, RightCtrl, Space,
    R, F, G, V, Q, C, P, E, Escape,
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

}  // namespace rl

/*
 * Turns plain device states into additions to one merged input frame. The binding tables drive the
 * held actions, while sticks and mouse movement add to the move and look values, so several
 * devices can contribute to the same frame. The polled button stands apart and keeps state between
 * calls, which is why it must be asked exactly once per frame.
 */
#include "engine/input/device_mapping.h"

#include <algorithm>
#include <utility>

namespace rl {

const std::vector<KeyBinding>& keyBindings() {
    using D = DeviceKey;
    using A = Action;
    // Built on the first call and shared afterwards. Two keys may name the same action, as W and
    // Up do, and either one holds it.
    static const std::vector<KeyBinding> bindings{
        {D::W, A::MoveForward, "W"},           {D::Up, A::MoveForward, "Up"},
        {D::S, A::MoveBack, "S"},              {D::Down, A::MoveBack, "Down"},
        {D::A, A::MoveLeft, "A"},              {D::Left, A::MoveLeft, "Left"},
        {D::D, A::MoveRight, "D"},             {D::Right, A::MoveRight, "Right"},
        {D::MouseLeft, A::Fire, "left mouse"}, {D::MouseRight, A::Aim, "right mouse"},
        {D::LeftShift, A::Run, "Shift"},       {D::RightShift, A::Run, "right Shift"},
        {D::LeftCtrl, A::Crouch, "Ctrl"},      {D::RightCtrl, A::Crouch, "right Ctrl"},
        {D::Space, A::Jump, "Space"},          {D::R, A::Reload, "R"},
        {D::F, A::Silencer, "F"},              {D::G, A::Grenade, "G"},
        {D::V, A::Knife, "V"},                 {D::Q, A::SwitchWeapon, "Q"},
        {D::C, A::KeyC, "C"},                  {D::P, A::Pause, "P"},
        {D::E, A::Enter, "E"},
        {D::Escape, A::Menu, "Escape"},
    };
    return bindings;
}

const std::vector<GamepadBinding>& gamepadBindings() {
    using B = GamepadState;
    using A = Action;
    static const std::vector<GamepadBinding> bindings{
        {B::South, A::Jump, "A / cross"},         {B::East, A::Crouch, "B / circle"},
        {B::West, A::Reload, "X / square"},       {B::North, A::Grenade, "Y / triangle"},
        {B::LeftBumper, A::Knife, "left bumper"}, {B::RightBumper, A::SwitchWeapon, "right bumper"},
        {B::LeftThumb, A::Run, "left stick press"}, {B::RightThumb, A::Silencer, "right stick press"},
        {B::DpadUp, A::KeyC, "d-pad up"},         {B::DpadDown, A::Enter, "d-pad down"},
        {B::Start, A::Pause, "Start"},
        {B::Back, A::Menu, "Back"},
    };
    return bindings;
}

Vec2 stickWithDeadZone(Vec2 stick) {
    const float length = glm::length(stick);
    // Returning here also keeps the division below away from a zero length, and a NaN stick counts
    // as centred.
    if (!(length > kStickDeadZone)) return Vec2(0.0f);
    // Rescaling avoids a jump at the edge of the dead zone: a length of 0.575 gives 0.425 / 0.85 =
    // 0.5. The cap keeps a diagonal of (1, 1) at length 1.
    const float scaled = std::min((length - kStickDeadZone) / (1 - kStickDeadZone), 1.0f);
    return stick * (scaled / length);
}

void addDesktop(InputFrame& frame, const DesktopState& desktop, float pixelsPerMillimetre, float unscaledSeconds) {
    for (const KeyBinding& b : keyBindings()) {
        const bool mouse = b.key == DeviceKey::MouseLeft || b.key == DeviceKey::MouseRight;
        // Keyboard bindings still count while the mouse acts as a touch; only its two buttons are
        // skipped.
        if (mouse && !desktop.mouseButtons) continue;
        if (desktop.isDown(b.key)) frame.hold(b.action);
    }
    if (!desktop.mouseButtons) return;
    // One switch per frame, however many notches the wheel turned and whichever way.
    if (desktop.wheel != 0) ++frame.wheelSwitches;
    if (!desktop.mouseLooks) return;
    frame.look.x += lookRate(desktop.mouseDelta.x, pixelsPerMillimetre, unscaledSeconds, kMouseLookPerMillimetre);
    // Subtracted because the mouse delta grows downwards, so moving the mouse up raises the look
    // value.
    frame.look.y -= lookRate(desktop.mouseDelta.y, pixelsPerMillimetre, unscaledSeconds, kMouseLookPerMillimetre);
    if (desktop.mouseDelta != Vec2(0.0f)) frame.lookSource = LookSource::Mouse;
}

void addGamepad(InputFrame& frame, const GamepadState& pad) {
    const Vec2 move = stickWithDeadZone(pad.leftStick);
    frame.move += Vec2(move.x, -move.y);
    // Squared, keeping the direction: small pushes aim finely, a full one turns fast.
    const Vec2 look = stickWithDeadZone(pad.rightStick);
    // The vector times its own length: half deflection after the dead zone gives 0.5 * 0.5 = 0.25
    // of the full rate.
    const Vec2 curved = look * glm::length(look);
    frame.look += Vec2(curved.x, -curved.y) * kGamepadLookRate;
    // A resting stick leaves the source alone, so an idle gamepad doesn't take the look from the
    // mouse.
    if (look != Vec2(0.0f)) frame.lookSource = LookSource::Gamepad;
    if (pad.rightTrigger >= kTriggerPressed) frame.hold(Action::Fire);
    if (pad.leftTrigger >= kTriggerPressed) frame.hold(Action::Aim);
    for (const GamepadBinding& b : gamepadBindings())
        if (pad.buttons[b.button]) frame.hold(b.action);
}

bool PolledButton::next(bool downNow, bool pressedSince, bool releasedSince) {
    bool down = downNow;
    // A click reported last time owes one frame up, even if the button is down again; the exchange
    // clears the debt, so a button still held reads as down at the next look.
    if (std::exchange(releaseDue_, false)) down = false;
    else if (down_ && releasedSince && downNow) down = false;
    else if (!down_ && pressedSince && !downNow) {
        // The click began and ended between looks: report it down now and leave the release for
        // the next call.
        down = true;
        releaseDue_ = true;
    }
    down_ = down;
    return down;
}

}  // namespace rl

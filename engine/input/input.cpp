/*
 * Holds what the input sources wrote and answers the game's queries about it. Writes are stamped
 * with the write frame and queries compare against the current frame; the two differ between
 * frames, which carries a late change into the next one. Axes are stored raw, and the per-frame
 * update derives the smoothed values from them.
 */
#include "engine/input/input.h"

#include <cmath>

#include "engine/input/input_names.h"

namespace rl {

Input::Input() { configureDefaults(); }

void Input::configureDefaults() {
    const AxisSettings rate{.smoothed = false};
    configureAxis(inputs::MouseX, rate);
    configureAxis(inputs::MouseY, rate);
    configureAxis(inputs::Horizontal, AxisSettings{});
    configureAxis(inputs::Vertical, AxisSettings{});
}

void Input::update(float dt) {
    for (auto& [name, a] : axes_) {
        if (!a.settings.smoothed) {
            a.smooth = a.raw;
            continue;
        }
        // With default settings, a raw flip to -1 at smooth 0.6 drops to 0 first, then reaches
        // -0.3 after 0.1 s instead of crawling down from 0.6.
        if (a.settings.snap && a.raw != 0 && a.smooth != 0 && (a.raw > 0) != (a.smooth > 0)) a.smooth = 0;
        const float rate = a.raw == 0 ? a.settings.gravity : a.settings.sensitivity;
        a.smooth = moveTowards(a.smooth, a.raw, rate * dt);
    }
}

float Input::axis(Name axis) const {
    auto it = axes_.find(axis);
    // An axis still gliding back to 0 keeps its smoothed value; the button of the same name is
    // asked only once both values are 0.
    if (it != axes_.end() && (it->second.raw != 0 || it->second.smooth != 0)) return it->second.smooth;
    return button(axis) ? 1.0f : 0.0f;
}

float Input::axisRaw(Name axis) const {
    auto it = axes_.find(axis);
    if (it != axes_.end() && it->second.raw != 0) return it->second.raw;
    return button(axis) ? 1.0f : 0.0f;
}

Input::Written Input::written() const {
    Written w;
    for (const auto& [name, a] : axes_) w.axes[name.str()] = a.raw;
    for (const auto& [name, b] : buttons_) w.buttons[name.str()] = b.down;
    for (const auto& [name, k] : keys_) w.keys[name.str()] = k.down;
    return w;
}

void Input::setState(State& s, bool down) {
    if (s.down == down) return;
    s.down = down;
    (down ? s.pressedFrame : s.releasedFrame) = writeFrame_;
}

bool Input::held(const std::unordered_map<Name, State>& m, Name n) const {
    auto it = m.find(n);
    return it != m.end() && it->second.down;
}

bool Input::pressedNow(const std::unordered_map<Name, State>& m, Name n) const {
    auto it = m.find(n);
    return it != m.end() && it->second.pressedFrame == frame_;
}

bool Input::releasedNow(const std::unordered_map<Name, State>& m, Name n) const {
    auto it = m.find(n);
    return it != m.end() && it->second.releasedFrame == frame_;
}

void Input::reset() {
    axes_.clear();
    buttons_.clear();
    keys_.clear();
    touches_.clear();
    pointer_ = Vec2(0.0f);
    hasPointer_ = false;
    primary_ = State{};
    lookSource_ = LookSource::None;
    cursorLock = CursorLock::None;
    cursorVisible = true;
    // Clearing the axes dropped their settings too; without this the mouse axes would come back
    // smoothed.
    configureDefaults();
}

}  // namespace rl

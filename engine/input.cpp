/*
 * Keeps named input states stamped with the frame of their last change, so that press and release
 * queries are mere comparisons with the current frame.
 */
#include "engine/input.h"

namespace rl {

float Input::axis(Name axis) const {
    auto it = axes_.find(axis);
    return it == axes_.end() ? 0.0f : it->second;
}

void Input::setState(State& s, bool down) {
    // A repeated write must not renew the stamp, or a held button would read as newly pressed in
    // every frame.
    if (s.down == down) return;
    s.down = down;
    (down ? s.pressedFrame : s.releasedFrame) = frame_;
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
    cursorLock = CursorLock::None;
    cursorVisible = true;
}

}  // namespace rl

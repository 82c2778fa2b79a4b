/*
 * Keeps two lists of the living virtual buttons and axes, which add themselves when built and take
 * themselves out when destroyed, and answers queries by name from them. Presses and releases stamp
 * the game clock's frame number, and the frame queries compare the stamps with the current frame,
 * so nothing needs resetting between frames. The lists hold plain pointers and own nothing.
 */
#include "engine/input/virtual_input.h"

#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/input/input.h"

namespace rl {
namespace {

// In creation order: the latest of a name answers for it.
std::vector<VirtualButton*>& buttons() {
    // Built on first use, so a button with static lifetime finds it ready and is destroyed before
    // it.
    static std::vector<VirtualButton*> all;
    return all;
}
std::vector<VirtualAxis*>& axes() {
    static std::vector<VirtualAxis*> all;
    return all;
}

template <class T> T* latest(std::vector<T*>& list, std::string_view name) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->name() == name) return *it;
    return nullptr;
}

// Matches by address, not name, so a namesake stays registered; the rest keep their order, which
// `latest` relies on.
template <class T> void unregister(std::vector<T*>& list, T* item) { list.erase(std::remove(list.begin(), list.end(), item), list.end()); }

// Without an engine this stays 0, which the starting stamps of -5 match in neither frame query.
std::int64_t frameNow() { return Engine::exists() ? Engine::current().clock().frameCount() : 0; }

}  // namespace

VirtualButton::VirtualButton(std::string name, bool pairWithInputManager) : name_(std::move(name)), paired_(pairWithInputManager) {
    buttons().push_back(this);
}

VirtualButton::~VirtualButton() { unregister(buttons(), this); }

void VirtualButton::Pressed() {
    if (pressed_) return;
    pressed_ = true;
    pressedFrame_ = frameNow();
}

void VirtualButton::Released() {
    pressed_ = false;
    releasedFrame_ = frameNow();
}

VirtualAxis::VirtualAxis(std::string name) : name_(std::move(name)) { axes().push_back(this); }
VirtualAxis::~VirtualAxis() { unregister(axes(), this); }

namespace virtualInput {

bool buttonExists(std::string_view name) { return latest(buttons(), name) != nullptr; }

bool button(std::string_view name) {
    const VirtualButton* b = latest(buttons(), name);
    if (!b) return false;
    if (b->held()) return true;
    return b->pairedWithInputManager() && Engine::exists() && Engine::current().input().button(Name(std::string(name)));
}

bool buttonDown(std::string_view name) {
    const VirtualButton* b = latest(buttons(), name);
    return b && b->pressedFrame() == frameNow();
}

// A release stamped in frame 7 reads as up in frame 8 only.
bool buttonUp(std::string_view name) {
    const VirtualButton* b = latest(buttons(), name);
    return b && b->releasedFrame() == frameNow() - 1;
}

bool axisExists(std::string_view name) { return latest(axes(), name) != nullptr; }

float axis(std::string_view name) {
    const VirtualAxis* a = latest(axes(), name);
    return a ? a->value() : 0.0f;
}

}  // namespace virtualInput
}  // namespace rl

#include "engine/input/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "engine/input/offered_actions.h"
#include "engine/scene/preferences.h"

namespace rl {

bool TouchCircle::contains(Vec2 p) const {
    const Vec2 d = p - centre;
    return glm::dot(d, d) <= radius * radius;
}

TouchLayout touchLayout(Vec2 screenSize, float pixelsPerMillimetre) {
    const Vec2 screen = glm::max(screenSize, Vec2(1.0f));
    const float ppm = pixelsPerMillimetre > 0 ? pixelsPerMillimetre : 96.0f / 25.4f;
    const Vec2 mm = screen / ppm;
    // Laid out for a screen at least 60 mm tall and 120 mm wide; smaller ones shrink it all.
    const float fit = std::clamp(std::min(mm.y / 60.0f, mm.x / 120.0f), 0.4f, 1.0f);
    const float u = ppm * fit;  // pixels per layout millimetre

    TouchLayout layout;
    layout.screen = screen;
    layout.stick = {{22 * u, screen.y - 24 * u}, 14 * u};
    layout.stickReach = 14 * u;
    layout.lookFrom = screen.x * 0.5f;
    // Centres measured from the bottom-right corner: the fire button under the right thumb,
    // the others in reach around it, all inside 58 mm of the right edge (clear of the move
    // stick on a 120 mm screen), at least 11 mm across and 5 mm apart, so a thumb finds each
    // one without touching its neighbour. The knife and the silencer share a place: the
    // sniper rifle has the one, the rifle the other, and only one is offered at a time.
    struct Place {
        Action action;
        float right, bottom, radius;
    };
    static constexpr Place places[] = {
        {Action::Fire, 16, 16, 10},    {Action::Aim, 16, 38, 6},      {Action::Reload, 36, 9, 5.5f},
        {Action::Jump, 52, 9, 5.5f},   {Action::Grenade, 34, 30, 5.5f}, {Action::Crouch, 50, 25, 5.5f},
        {Action::Knife, 50, 41, 5.5f}, {Action::Silencer, 50, 41, 5.5f}, {Action::SwitchWeapon, 32, 48, 5.5f},
        // Getting in and out of a car, above the aim button where no other button is.
        {Action::Enter, 16, 54, 5.5f},
        // At the wheel the fire button's place is the handbrake's: nothing else but getting out
        // and the pause is offered then, and the thumb already rests there.
        {Action::Handbrake, 16, 16, 10},
    };
    for (const Place& p : places)
        layout.buttons.push_back({p.action, {{screen.x - p.right * u, screen.y - p.bottom * u}, p.radius * u}});
    // A small pause button at the top, just right of the middle: out of the thumbs' way and
    // clear of the heads-up display's corners.
    layout.buttons.push_back({Action::Pause, {{screen.x * 0.5f + 12 * u, 9 * u}, 5 * u}});
    return layout;
}

void TouchControls::update(const std::vector<Touch>& touches, const TouchLayout& layout) {
    lookDelta_ = aimDelta_ = Vec2(0.0f);
    // A touch that disappeared without ending lets go of what it held.
    std::erase_if(owned_, [&](const auto& entry) {
        return std::none_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.id == entry.first; });
    });
    for (const Touch& t : touches) {
        const bool ends = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        auto it = owned_.find(t.id);
        if (it == owned_.end()) {
            if (ends) continue;
            Owned o{.last = t.position};
            auto button = std::find_if(layout.buttons.begin(), layout.buttons.end(),
                                       [&](const TouchButton& b) { return OfferedActions::offered(b.action) && b.area.contains(t.position); });
            if (button != layout.buttons.end()) {
                o.role = Role::Button;
                o.action = button->action;
            } else if (t.position.x < layout.lookFrom) {
                const bool stickTaken = std::any_of(owned_.begin(), owned_.end(),
                                                    [](const auto& e) { return e.second.role == Role::Stick; });
                if (!stickTaken) {
                    o.role = Role::Stick;
                    stick_.base = stick_.knob = t.position;
                }
            } else {
                o.role = Role::Look;
            }
            owned_.emplace(t.id, o);
            continue;
        }
        Owned& o = it->second;
        const Vec2 delta = t.position - o.last;
        o.last = t.position;
        if (o.role == Role::Look) lookDelta_ += delta;
        if (o.role == Role::Button && o.action == Action::Fire) aimDelta_ += delta;
        if (o.role == Role::Stick) stick_.knob = t.position;
        if (ends) owned_.erase(it);
    }
    stick_.held = std::any_of(owned_.begin(), owned_.end(), [](const auto& e) { return e.second.role == Role::Stick; });
    if (!stick_.held) stick_.base = stick_.knob = layout.stick.centre;
}

bool TouchControls::buttonHeld(Action action) const {
    return std::any_of(owned_.begin(), owned_.end(),
                       [&](const auto& e) { return e.second.role == Role::Button && e.second.action == action; });
}

Vec2 TouchControls::move(const TouchLayout& layout) const {
    if (!stick_.held || !(layout.stickReach > 0)) return Vec2(0.0f);
    Vec2 push = (stick_.knob - stick_.base) / layout.stickReach;
    const float length = glm::length(push);
    if (length > 1) push /= length;
    return {push.x, -push.y};
}

void TouchControls::addTo(InputFrame& frame, const TouchLayout& layout, float pixelsPerMillimetre, float unscaledSeconds,
                          const TouchSensitivity& sensitivity) const {
    const Vec2 move = this->move(layout);
    frame.move += move;
    // Pushed (nearly) to the rim and mostly forward: run.
    if (glm::length(move) >= kRunPush && move.y >= 0.5f * glm::length(move)) frame.hold(Action::Run);
    const Vec2 look = lookDelta_ * sensitivity.drag + aimDelta_ * sensitivity.aim;
    frame.look.x += lookRate(look.x, pixelsPerMillimetre, unscaledSeconds, kTouchLookPerMillimetre);
    frame.look.y -= lookRate(look.y, pixelsPerMillimetre, unscaledSeconds, kTouchLookPerMillimetre);
    for (const auto& [id, o] : owned_) {
        if (o.role == Role::Button) frame.hold(o.action);
        // A finger resting on the look area (or the fire button it aims with) is a touch player's.
        if (o.role == Role::Look || (o.role == Role::Button && o.action == Action::Fire)) frame.lookSource = LookSource::Touch;
    }
    if (look != Vec2(0.0f)) frame.lookSource = LookSource::Touch;
}

namespace {
// A stored setting over its value at the options slider's middle (1): that middle keeps the
// rates the controls were tuned with. Absent, or not a positive number, it is the middle.
float relativeSetting(const Preferences& prefs, const char* key, float atMiddle) {
    if (!prefs.hasKey(key)) return 1;
    const float value = prefs.getFloat(key, atMiddle) / atMiddle;
    return std::isfinite(value) && value > 0 ? value : 1.0f;
}
}  // namespace

TouchSensitivity touchSensitivity(const Preferences& prefs) {
    return {relativeSetting(prefs, kDragStatusKey, 0.25f), relativeSetting(prefs, kAimStatusKey, 3.0f)};
}

std::optional<Touch> MouseTouch::next(bool down, Vec2 position) {
    if (down && !down_) {
        down_ = true;
        last_ = position;
        return Touch{0, TouchPhase::Began, position};
    }
    if (down) {
        const TouchPhase phase = position != last_ ? TouchPhase::Moved : TouchPhase::Stationary;
        last_ = position;
        return Touch{0, phase, position};
    }
    if (down_) {
        down_ = false;
        return Touch{0, TouchPhase::Ended, position};
    }
    return std::nullopt;
}

std::vector<Touch> touchesFromBottomLeft(std::vector<Touch> touches, float screenHeight) {
    for (Touch& t : touches) t.position.y = screenHeight - t.position.y;
    return touches;
}

}  // namespace rl

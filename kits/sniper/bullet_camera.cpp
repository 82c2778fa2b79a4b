#include "kits/sniper/bullet_camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

namespace {
// Flown this much longer than the look-ahead said, the shot has missed its strike (the
// target moved): the follow ends rather than trail a stray bullet.
constexpr float kMissedBy = 0.1f;
// The slowest pace a follow runs at, whatever the designer set: a bullet must arrive.
constexpr float kSlowestPace = 0.01f;
}  // namespace

void BulletCamera::awake() {
    // Left shown in the level, it would take the view from the start.
    if (state_ == State::Idle) object().setActive(false);
}

bool BulletCamera::follow(SniperBullet& bullet, const SniperBullet::Forecast& forecast) {
    if (following()) return false;
    state_ = State::Following;
    bullet_ = bullet;
    expected_ = forecast.collider;
    expectedTime_ = forecast.flightTime;
    // The flight still ahead, slowed, fits within the longest follow.
    const float ahead = std::max(0.0f, forecast.flightTime - bullet.flightTime());
    // Only the level-ending shot slows: the world does not, and a soldier running on while a
    // kill shot crawls would step out of its way.
    float pace = forecast.endsLevel ? slowMotion : killShotPace;
    if (longestFollow > 0) pace = std::max(pace, ahead / longestFollow);
    scale_ = std::clamp(pace, kSlowestPace, 1.0f);
    holdFor_ = forecast.endsLevel ? holdTime : killHoldTime;
    expectedPoint_ = forecast.point;
    parked_ = false;
    const bool wasShown = object().activeSelf();
    object().setActive(true);
    if (!wasShown) show();
    // The first place is taken whatever stands about: the camera must be somewhere.
    placeBehind(bullet, true);
    return true;
}

void BulletCamera::ride(const SniperBullet& bullet) {
    if (bullet_.get() != &bullet || !following()) return;
    if (!parked_) placeBehind(bullet, false);
    if (bullet.flightTime() > expectedTime_ + kMissedBy) hold();
}

void BulletCamera::placeBehind(const SniperBullet& bullet, bool first) {
    rl::Vec3 along = rl::normalizeSafe(bullet.velocity());
    if (along == rl::kZero3) along = bullet.object().forward();
    const rl::Vec3 from = bullet.object().position();
    const rl::Vec3 at = from - along * distanceBehind + rl::kUp * heightAbove;
    if (!first) {
        if (expected_ && glm::length(expectedPoint_ - at) <= clearance) {
            parked_ = true;
            return;
        }
        // A place that something stands between it and the bullet (inside a jeep, behind a
        // wall) is skipped; the camera jumps on once the bullet has left it behind.
        if (inTheWay(from, at, bullet)) return;
    }
    object().setPositionAndRotation(at, rl::lookRotation(along));
}

bool BulletCamera::inTheWay(rl::Vec3 from, rl::Vec3 to, const SniperBullet& bullet) const {
    const rl::Vec3 step = to - from;
    const float length = glm::length(step);
    if (!(length > 0)) return false;
    for (const rl::RaycastHit& hit : rl::Physics::raycastAll(from, step, length, static_cast<std::uint32_t>(mask))) {
        const rl::SceneObject& o = hit.object();
        if (&o == &bullet.object() || o.isChildOf(bullet.object()) || &o == &object()) continue;
        return true;
    }
    return false;
}

void BulletCamera::show() {
    hidden_.clear();
    if (!hideInterface) return;
    object().scene().forEachObject([&](rl::SceneObject& o) {
        if (auto* canvas = o.getComponent<rl::Canvas>(); canvas && canvas->enabled()) hidden_.push_back(canvas);
    });
    for (const rl::Ref<rl::Canvas>& c : hidden_) c->setEnabled(false);
}

void BulletCamera::hide() {
    for (const rl::Ref<rl::Canvas>& c : hidden_)
        if (rl::Canvas* canvas = c.get()) canvas->setEnabled(true);
    hidden_.clear();
    object().setActive(false);
}

void BulletCamera::onDestroy() {
    // Gone with the level or not: what it switched off comes back.
    for (const rl::Ref<rl::Canvas>& c : hidden_)
        if (rl::Canvas* canvas = c.get()) canvas->setEnabled(true);
    hidden_.clear();
}

void BulletCamera::release(const SniperBullet& bullet) {
    if (following() && bullet_.get() == &bullet) hold();
}

bool BulletCamera::awaits(const rl::Collider* collider) const {
    return following() && collider && expected_.get() == collider;
}

void BulletCamera::hold() {
    // The camera hides in a late step, never from inside the bullet's removal.
    state_ = State::Holding;
    bullet_.reset();
    expected_.reset();
    scale_ = 1;
    holdEnds_ = rl::gameClock().timePrecise() + holdFor_;
}

void BulletCamera::lateFrame() {
    // A bullet removed without a word (its object switched off from outside) ends the follow.
    if (following() && !bullet_) hold();
    if (holding() && rl::gameClock().timePrecise() >= holdEnds_) {
        state_ = State::Idle;
        hide();
    }
}

RL_COMPONENT(BulletCamera, RL_FIELDS(slowMotion, killShotPace, longestFollow, holdTime, killHoldTime, distanceBehind, heightAbove, clearance, mask,
                                      hideInterface))

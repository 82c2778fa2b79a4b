#include "kits/sniper/bullet_camera.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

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
    float pace = slowMotion;
    if (longestFollow > 0) pace = std::max(pace, ahead / longestFollow);
    scale_ = std::clamp(pace, kSlowestPace, 1.0f);
    object().setActive(true);
    ride(bullet);
    return true;
}

void BulletCamera::ride(const SniperBullet& bullet) {
    if (bullet_.get() != &bullet || !following()) return;
    rl::Vec3 along = rl::normalizeSafe(bullet.velocity());
    if (along == rl::kZero3) along = bullet.object().forward();
    const rl::Vec3 at = bullet.object().position() - along * distanceBehind + rl::kUp * heightAbove;
    object().setPositionAndRotation(at, rl::lookRotation(along));
    if (bullet.flightTime() > expectedTime_ + kMissedBy) hold();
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
    holdEnds_ = rl::gameClock().timePrecise() + holdTime;
}

void BulletCamera::lateFrame() {
    // A bullet removed without a word (its object switched off from outside) ends the follow.
    if (following() && !bullet_) hold();
    if (holding() && rl::gameClock().timePrecise() >= holdEnds_) {
        state_ = State::Idle;
        object().setActive(false);
    }
}

RL_COMPONENT(BulletCamera, RL_FIELDS(slowMotion, longestFollow, holdTime, distanceBehind, heightAbove))

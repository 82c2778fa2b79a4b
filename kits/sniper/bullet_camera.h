#pragma once
// The bullet camera: a component on a camera object the level provides, kept hidden. When a
// shot is launched whose look-ahead ends the level, it shows its object (its camera is then
// the view), rides behind the bullet looking along its flight, and once the level-ending
// strike has happened holds still for `holdTime` seconds of game time, then hides again and
// gives the view back.
//
// Slow motion is the bullets' own: while the camera follows a shot, every sniper bullet in
// flight flies at `slowMotion` of the game clock's pace (so no other bullet overtakes the
// followed one), and the camera keeps pace because it rides the bullet. The game clock's
// time scale is never touched. A long shot is slowed less, so that the followed flight takes
// at most `longestFollow` seconds of game time.
//
//   idle      hidden. follow() -> following.
//   following shown, placed behind its bullet after each of the bullet's flight steps.
//             The level-ending strike, the bullet stopping elsewhere, being spent or removed,
//             or flying past the strike it was expected to make -> holding.
//   holding   shown, still; a new level-ending shot may take it over (-> following).
//             After `holdTime` of game time -> idle.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "kits/sniper/sniper_bullet.h"

class BulletCamera : public rl::Component {
public:
    float slowMotion = 0.2f;      // the followed flight's pace, against the game clock
    float longestFollow = 4;      // seconds of game time a followed flight may take at most
    float holdTime = 1.5f;        // seconds of game time it stays after the strike
    float distanceBehind = 1.5f;  // along the flight
    float heightAbove = 0.25f;

    void awake() override;
    void lateFrame() override;

    bool following() const { return state_ == State::Following; }
    bool holding() const { return state_ == State::Holding; }
    SniperBullet* followedBullet() const { return following() ? bullet_.get() : nullptr; }
    // The pace of every sniper bullet's flight now: the follow's factor while following, else 1.
    float flightScale() const { return following() ? scale_ : 1.0f; }

    // For the bullets. follow: begins following `bullet`, whose look-ahead is `forecast`;
    // false when it is already following another shot. ride: places the camera behind its
    // bullet. release: the follow of `bullet` is over (nothing when it follows another).
    bool follow(SniperBullet& bullet, const SniperBullet::Forecast& forecast);
    void ride(const SniperBullet& bullet);
    void release(const SniperBullet& bullet);
    // Whether striking `collider` is the strike the follow waits for.
    bool awaits(const rl::Collider* collider) const;

private:
    enum class State { Idle, Following, Holding };
    void hold();

    State state_ = State::Idle;
    rl::Ref<SniperBullet> bullet_;
    rl::Ref<rl::Collider> expected_;  // the collider of the level-ending strike
    float expectedTime_ = 0;          // seconds of flight until it
    float scale_ = 1;
    double holdEnds_ = 0;
};

#pragma once
// The bullet camera: a component on a camera object the level provides, kept hidden. When a
// shot is launched whose look-ahead ends the level or fells an enemy, it shows its object (its
// camera is then the view), rides behind the bullet looking along its flight, and once that
// strike has happened holds still for `holdTime` seconds of game time, then hides again and
// gives the view back. While it shows, the scene's canvases (the heads-up display with its
// reticle, the level's panels) are switched off, unless `hideInterface` is off; those it
// switched off come back on when it hides.
//
// It never stops inside what the bullet flies past: a place behind the bullet that a collider
// stands between it and the bullet is skipped (the camera waits where it is and goes on once
// the way is clear), and within `clearance` of the awaited strike it stops riding and watches
// the bullet on to the strike from there.
//
// Slow motion is the bullets' own: while the camera follows a level-ending shot, every sniper
// bullet in flight flies at `slowMotion` of the game clock's pace (so no other bullet
// overtakes the followed one), and the camera keeps pace because it rides the bullet; a kill
// shot that leaves enemies standing flies at `killShotPace` (the world does not slow, and a
// soldier running on would step out of a crawling bullet's way) and is held `killHoldTime`.
// The game clock's time scale is never touched. A long shot is slowed less, so that the
// followed flight takes at most `longestFollow` seconds of game time.
//
//   idle      hidden. follow() -> following.
//   following shown, placed behind its bullet after each of the bullet's flight steps
//             (while the way is clear and the strike not near).
//             The awaited strike, the bullet stopping elsewhere, being spent or removed,
//             or flying past the strike it was expected to make -> holding.
//   holding   shown, still; a new shot to follow may take it over (-> following).
//             After `holdTime` (or `killHoldTime`) of game time -> idle.
#include <cstdint>
#include <vector>

#include "engine/base/math.h"
#include "engine/interface/gui.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "kits/sniper/sniper_bullet.h"

class BulletCamera : public rl::Component {
public:
    float slowMotion = 0.2f;      // the followed flight's pace, against the game clock
    float longestFollow = 4;      // seconds of game time a followed flight may take at most
    float holdTime = 1.5f;        // seconds of game time it stays after the strike
    float killShotPace = 1;       // the pace of a kill shot that does not end the level
    float killHoldTime = 1;       // and how long it stays after that strike
    float distanceBehind = 1.5f;  // along the flight
    float heightAbove = 0.25f;
    float clearance = 3;          // it stops riding this far from the awaited strike
    int mask = static_cast<int>(rl::kDefaultRaycastLayers);  // layers that count as in the way
    bool hideInterface = true;

    void awake() override;
    void lateFrame() override;
    void onDestroy() override;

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
    void placeBehind(const SniperBullet& bullet, bool first);
    void show();
    void hide();
    bool inTheWay(rl::Vec3 from, rl::Vec3 to, const SniperBullet& bullet) const;

    State state_ = State::Idle;
    rl::Ref<SniperBullet> bullet_;
    rl::Ref<rl::Collider> expected_;  // the collider of the level-ending strike
    float expectedTime_ = 0;          // seconds of flight until it
    rl::Vec3 expectedPoint_{0.0f};
    bool parked_ = false;             // stopped riding short of the strike
    std::vector<rl::Ref<rl::Canvas>> hidden_;  // the canvases it switched off
    float scale_ = 1;
    float holdFor_ = 0;
    double holdEnds_ = 0;
};

#pragma once
// What the game's sniper bullet does to each collider it strikes, by the collider's tag: the
// only place where the vehicle and tower-soldier objectives fall. It sits on the sniper bullet
// template; the bullet hands it every struck collider, nearest first, while it keeps going.
// One table in the .cpp says it, and both the strike and the look-ahead read it:
//
//   "Desert"          the bullet's ordinary impact (hit zones, else its impact mark); each
//                     hit-zone target it fells is one soldier fewer; stops
//   "Terrorist"       unless the pistol is in hand: body capsule off, then 100 points; goes on
//   "Barrel"          one vehicle fewer, then the barrel wrecks its vehicle; stops
//   "TowerTerrorist"  one tower soldier fewer, body capsule off, then 100 points; goes on
//   "flesh"           nothing more; goes on
//   anything else     nothing more; stops
//
// The capsule goes off before the points, so a soldier that survives takes no more ray hits.
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "kits/sniper/bullet_strike.h"
#include "kits/sniper/sniper_bullet.h"

class SniperBulletStrike : public rl::Component, public BulletStrikeHandler {
public:
    static constexpr float kDamage = 100;  // what a sniper bullet takes from a soldier

    // Logs the struck object's name, then acts by its tag (above). True: the bullet goes on.
    bool strike(const rl::RaycastHit& hit, SniperBullet& bullet) override;
    // Whether this strike would lower the level's counters and leave every one of them at zero
    // or below. Changes nothing. For an ordinary impact it counts the hit-zone targets that the
    // bullet on this object would bring down.
    bool endsLevel(const rl::RaycastHit& hit) const override;
    // Whether the bullet would go on through this collider (a soldier's body).
    bool goesOn(const rl::RaycastHit& hit) const override;
    // Whether this strike would bring down a soldier, a hit-zone target or a vehicle.
    bool fells(const rl::RaycastHit& hit) const override;

    // The strike of a vehicle's "Barrel": one vehicle fewer, then its barrel wrecks it. The
    // rocket's blast wrecks vehicles through this very step.
    static void wreckVehicle(const rl::RaycastHit& barrelHit);

private:
    int targetsDowned(const rl::SceneObject& struck) const;
};

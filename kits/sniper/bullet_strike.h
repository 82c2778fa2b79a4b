#pragma once
// What a sniper bullet does to each collider it strikes is the game's to say: a component on
// the bullet template that implements BulletStrikeHandler. Without one, a bullet strikes the
// first collider in its way with its ordinary impact handling and stops there.
#include "engine/physics/physics.h"

class SniperBullet;

class BulletStrikeHandler {
public:
    virtual ~BulletStrikeHandler() = default;
    // Runs the strike on one struck collider (colliders of one flight step come nearest first).
    // Returns true when the bullet goes on through it, false when it stops there.
    virtual bool strike(const rl::RaycastHit& hit, SniperBullet& bullet) = 0;
    // Whether striking this collider now would count off the last enemy the level still
    // counts; a shot that will do so is followed by the bullet camera. Changes nothing.
    virtual bool endsLevel(const rl::RaycastHit& hit) const = 0;
    // Whether the bullet would go on through this collider if it struck it now; changes
    // nothing. The bullet camera's look-ahead sees past the colliders a shot will pierce; a
    // handler that does not say takes the first collider struck as where the shot stops.
    virtual bool goesOn(const rl::RaycastHit& /*hit*/) const { return false; }
    // Whether striking this collider now would bring an enemy down (a kill shot, which the
    // bullet camera follows too); changes nothing. A handler that does not say has none.
    virtual bool fells(const rl::RaycastHit& /*hit*/) const { return false; }
};

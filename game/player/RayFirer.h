#pragma once
// The ray-cast firer on a gun's firing point. The gun copies its spread, range, force and rays
// per shot here; each shot casts that many spread rays, pushes what they strike, tells struck
// soldiers "BulletHit" by the soldier rule (and the hit feedback what came of it) and leaves an
// impact mark chosen by the struck object's tag. The knife rig has it run the melee strike
// step: one short ray, "Damage" to whatever it strikes and its ancestors, "BulletHit" 30 to a
// soldier.
//
// What a ray does to a struck soldier (an object tagged "Terrorist") is the soldier rule's
// (game/core/soldier_rule.h): "BulletHit" 25 or 100, or nothing, not even a mark.
#include <cstdint>

#include "engine/content/scene_file.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "kits/weapons/melee.h"

class RayFirer : public rl::Component, public MeleeStriker {
public:
    // Copied from the gun.
    float force = 500;
    float range = 100;
    int projectilecount = 1;
    float inaccuracy = 0.02f;
    // Its own settings.
    int mask = static_cast<int>(rl::kDefaultRaycastLayers);  // layers that stop a bullet
    rl::PrefabRef impactnormal, impactconcrete, impactwood, impactblood, impactwater, impactmetal, impactglass,
        impactmelee, impactnodecal;
    // Sand ("Desert") and any tag without a mark of its own; unset: impactnodecal.
    rl::PrefabRef impactsand;

    // One shot: `projectilecount` rays.
    void shoot();
    // One ray of a shot.
    void shootRay();
    void meleeStrike() override;

private:
    // Spawns `mark` at the hit point, up along the normal, turned a random whole number of
    // degrees (or `turn`) about its up axis; attached to `attachTo` (keeping its world pose) if
    // given.
    void placeMark(const rl::Prefab& mark, const rl::RaycastHit& hit, rl::SceneObject* attachTo);
    void placeMark(const rl::Prefab& mark, const rl::RaycastHit& hit, rl::SceneObject* attachTo, int turn);
};

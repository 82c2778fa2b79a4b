#pragma once
// The hit points of an enemy soldier. It sits on the object of the soldier's body collider,
// which is what every bullet, blade and blast addresses. Rays, the knife and grenades reach it
// by the message "BulletHit"; the sniper bullet calls Damage directly and also leaves hit
// effects and a hit sound. The first "BulletHit" of the program run sends every soldier after
// the player. Both end in takeHit (kits/damage): when the points run out the soldier is
// counted off the level (a tower soldier by the strike, on the tower counter only), a body is left in its place for 5 s and the soldier is removed at
// the end of the frame.
//
// An enemy at 0 hit points or below is dead and ignores every further amount (a sniper hit on
// it still leaves its effects and sound).
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "kits/damage/damage.h"

class DamageEnemy : public damage::Mortal {
public:
    std::vector<rl::AudioClipRef> hitsound;  // one, at random, per sniper hit
    rl::PrefabRef body;                      // left behind at death; optional
    rl::PrefabRef decayFX;                   // decal at the sniper hit point
    rl::PrefabRef particleHit;               // impact particles at the hit point
    rl::PrefabRef particleFlow;              // bleeding at the hit point
    float particleLifeTime = 5;
    float particleParticleFlowLifeTime = 5;
    float decayDuration = 10;
    float HP = 0;  // designers give each enemy its starting points
    // Played on a hit he lives through (on the soldier's clip animation, if it has one); what
    // he was doing comes back when it ends. Optional.
    rl::AnimationClipRef hitAnimation;

    // Reached by the message "BulletHit" (rays, knife, grenade); whole amounts arrive as floats.
    void BulletHit(float damage);
    // The sniper bullet's hit: reads only the hit point, and the bullet's forward direction.
    // Leaves the hit effects and sound, then takes the points; never alerts the level.
    void Damage(float damage, const rl::RaycastHit& hit, rl::SceneObject& bullet);

    // Gives `dst`, and each child of it whose name `src` also has among its children, the pose
    // of its counterpart in `src` (world position and rotation, local scale).
    static void CopyTransformsRecurse(const rl::SceneObject& src, rl::SceneObject& dst);

    bool dead() const override { return HP <= 0; }
    void describeState(nlohmann::json& out) const override;

    // A fallen soldier is one soldier fewer for the level; hit-zone targets fall by the same
    // rule. A fallen tower soldier is not: the sniper bullet's strike counts him off the tower
    // counter, and only that one.
    static void countOffFallen();

protected:
    void losePoints(const damage::Hit& hit) override { HP -= static_cast<float>(hit.amount); }
    void falling(const damage::Hit& hit) override;
    void flinch();
    damage::Remains remains() const override { return {body, 5, true}; }
};

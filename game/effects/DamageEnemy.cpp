#include "game/effects/DamageEnemy.h"

#include "engine/base/log.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/random_range.h"
#include "game/core/tags.h"
#include "game/enemies/FollowBehavior.h"
#include "game/level/LevelLogic.h"

namespace {

// A hit effect at `point`, unturned, removed after `lifetime`. Every soldier in the scenes has
// all of its effects; one left unset just leaves that effect out, so the hit still counts.
rl::SceneObject* spawnEffect(const rl::PrefabRef& effect, rl::Vec3 point, float lifetime) {
    if (!effect) return nullptr;
    rl::Scene& scene = rl::activeScene();
    rl::SceneObject& copy = scene.instantiate(*effect, point, rl::kIdentity);
    scene.destroy(copy, lifetime);
    return &copy;
}

// The first direct child of that exact name (a name is never read as a path here).
const rl::SceneObject* childNamed(const rl::SceneObject& parent, rl::Name name) {
    for (const rl::SceneObject* c : parent.children())
        if (c->nameId() == name) return c;
    return nullptr;
}

}  // namespace

void DamageEnemy::BulletHit(float damage) {
    rl::Log::info("Bullet Hit Method");
    if (!LevelLogic::enemyActive) {
        // The first hit of the run sends every soldier after the player; a soldier without a
        // chase of its own simply stays where it is.
        for (rl::SceneObject* soldier : rl::findAllWithTag(tags::Terrorist))
            if (auto* follow = soldier->getComponent<FollowBehavior>()) follow->setEnabled(true);
        LevelLogic::enemyActive = true;
    }
    // The message carries only the amount.
    if (!takeHit({.amount = damage, .point = object().position()})) flinch();
}

void DamageEnemy::Damage(float damage, const rl::RaycastHit& hit, rl::SceneObject& bullet) {
    rl::Log::info("DestroyEnemy");
    if (rl::SceneObject* decal = spawnEffect(decayFX, hit.point, decayDuration))
        decal->setForward(bullet.forward() - rl::Vec3(0, 0.2f, 0));  // tilted slightly downwards
    spawnEffect(particleHit, hit.point, particleLifeTime);
    spawnEffect(particleFlow, hit.point, particleParticleFlowLifeTime);
    if (!hitsound.empty()) {
        const int pick = randomRange(0, static_cast<int>(hitsound.size()));
        // At the soldier, not at the hit point.
        rl::playClipAtPoint(hitsound[static_cast<std::size_t>(pick)], object().position(), 1);
    }
    if (!takeHit({.amount = damage, .point = hit.point, .direction = bullet.forward(), .cause = damage::Cause::SniperBullet}))
        flinch();
}

void DamageEnemy::flinch() {
    if (!hitAnimation || dead()) return;
    auto* clips = object().getComponent<rl::ClipAnimation>();
    if (!clips) return;
    const rl::Name hit(hitAnimation->name);
    const rl::Name back = clips->strongest();
    clips->crossFade(hit, 0.05f);
    if (!back.empty() && back != hit) clips->playQueued(back);
}

void DamageEnemy::countOffFallen() { --LevelLogic::enemyTerroristInScene; }

void DamageEnemy::falling(const damage::Hit&) {
    // The sniper bullet's strike has already counted a tower soldier off his own counter: once
    // is enough, and the soldiers' counter is for the soldiers still standing.
    if (object().compareTag(tags::TowerTerrorist)) return;
    countOffFallen();
}

void DamageEnemy::CopyTransformsRecurse(const rl::SceneObject& src, rl::SceneObject& dst) {
    dst.setPositionAndRotation(src.position(), src.rotation());
    dst.setLocalScale(src.localScale());
    for (rl::SceneObject* child : dst.children())
        if (const rl::SceneObject* counterpart = childNamed(src, child->nameId()))
            CopyTransformsRecurse(*counterpart, *child);
}

void DamageEnemy::describeState(nlohmann::json& out) const {
    out["hitPoints"] = rl::shortest(HP);
    out["dead"] = dead();
}

RL_COMPONENT(DamageEnemy,
             RL_FIELDS(hitsound, body, decayFX, particleHit, particleFlow, particleLifeTime,
                       particleParticleFlowLifeTime, decayDuration, HP, hitAnimation),
             RL_OPERATIONS(BulletHit))

#include "game/effects/SniperBulletStrike.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/register.h"
#include "game/core/level_values.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/Explosives.h"
#include "kits/sniper/hit_zone.h"

namespace {

// A hit-zone target that goes down is one soldier fewer for the level.
[[maybe_unused]] const bool downedCounted = [] {
    HitZoneTarget::downed = [](HitZoneTarget&) { --LevelValues::enemyTerroristInScene; };
    return true;
}();

// With the pistol in hand a sniper bullet leaves soldiers be.
bool pistolInHand() { return rl::findObject(objects::ArmsPistol) != nullptr; }

bool isBody(rl::Name tag) { return tag == tags::Terrorist || tag == tags::TowerTerrorist || tag == tags::flesh; }

// Every soldier in the scenes has a capsule body and hit points. One without a capsule is
// still hurt; one without hit points takes nothing. Either is said in the log.
void soldierHit(rl::SceneObject& struck, const rl::RaycastHit& hit, SniperBullet& bullet) {
    if (auto* capsule = struck.getComponent<rl::CapsuleCollider>()) capsule->setEnabled(false);
    else rl::Log::warn("\"{}\" has no CapsuleCollider to switch off", struck.name());
    if (auto* enemy = struck.getComponent<DamageEnemy>()) enemy->Damage(SniperBulletStrike::kDamage, hit, bullet.object());
    else rl::Log::warn("\"{}\" has no DamageEnemy", struck.name());
}

// Whether the bullet's points would kill the struck soldier now (a dead one takes nothing).
bool fells(const rl::SceneObject& struck) {
    const DamageEnemy* enemy = struck.getComponent<DamageEnemy>();
    return enemy && !enemy->dead() && enemy->HP <= SniperBulletStrike::kDamage;
}

}  // namespace

bool SniperBulletStrike::strike(const rl::RaycastHit& hit, SniperBullet& bullet) {
    rl::SceneObject& struck = hit.object();
    rl::Log::info("{}", struck.name());
    const rl::Name tag = struck.tag();
    if (tag == tags::Desert) {
        bullet.impact(hit);
    } else if (tag == tags::Terrorist) {
        if (!pistolInHand()) {
            rl::Log::info("Hit bullet slow motion");
            soldierHit(struck, hit, bullet);
        }
    } else if (tag == tags::Barrel) {
        --LevelValues::enemyVehicleInScene;
        if (auto* barrel = struck.getComponent<HitBarrel>()) barrel->OnBarrelHit(hit);
        else rl::Log::warn("\"{}\" has no HitBarrel", struck.name());
    } else if (tag == tags::TowerTerrorist) {
        --LevelValues::towerTerroristInScene;
        soldierHit(struck, hit, bullet);
    }
    return isBody(tag);
}

bool SniperBulletStrike::goesOn(const rl::RaycastHit& hit) const { return isBody(hit.object().tag()); }

bool SniperBulletStrike::endsLevel(const rl::RaycastHit& hit) const {
    int terrorists = LevelValues::enemyTerroristInScene;
    int vehicles = LevelValues::enemyVehicleInScene;
    int towers = LevelValues::towerTerroristInScene;
    const rl::SceneObject& struck = hit.object();
    const rl::Name tag = struck.tag();
    if (tag == tags::Desert) {
        const int downed = targetsDowned(struck);
        if (downed == 0) return false;
        terrorists -= downed;
    } else if (tag == tags::Terrorist) {
        if (pistolInHand() || !fells(struck)) return false;
        --terrorists;
    } else if (tag == tags::Barrel) {
        --vehicles;
    } else if (tag == tags::TowerTerrorist) {
        --towers;
        if (fells(struck)) --terrorists;  // its death counts it off the soldiers too
    } else {
        return false;
    }
    return terrorists <= 0 && vehicles <= 0 && towers <= 0;
}

// The hit-zone targets the ordinary impact would bring down: each enabled zone on the struck
// object takes the bullet's points for its target, as the impact does, on a scratch tally.
int SniperBulletStrike::targetsDowned(const rl::SceneObject& struck) const {
    const SniperBullet* bullet = getComponent<SniperBullet>();
    if (!bullet) return 0;
    std::vector<std::pair<const HitZoneTarget*, long long>> left;
    int downed = 0;
    for (const HitZone* zone : struck.getComponents<HitZone>()) {
        const HitZoneTarget* target = zone->target.get();
        if (!zone->enabled() || !target) continue;
        auto it = std::find_if(left.begin(), left.end(), [&](const auto& e) { return e.first == target; });
        if (it == left.end()) it = left.insert(left.end(), {target, target->hitPoints});
        if (it->second <= 0) continue;
        it->second -= zone->pointsFor(bullet->damage);
        if (it->second <= 0) ++downed;
    }
    return downed;
}

RL_COMPONENT(SniperBulletStrike)

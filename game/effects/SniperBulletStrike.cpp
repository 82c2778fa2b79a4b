#include "game/effects/SniperBulletStrike.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/soldier_rule.h"
#include "game/core/tags.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/Explosives.h"
#include "game/level/LevelLogic.h"
#include "game/player/hit_feedback.h"
#include "kits/sniper/hit_zone.h"

namespace {

// What a sniper bullet does to a struck collider, by the collider's tag. One table, read both
// to strike and to foresee whether a strike would end the level.
struct StrikeRule {
    const rl::Name* tag;
    int* countsOff;           // the level counter the strike itself lowers, if any
    bool impact;              // the ordinary impact: hit zones, else the impact mark
    bool hurtsSoldier;        // body capsule off, then the sniper bullet's points
    bool sparedWithPistol;    // nothing happens while the pistol is in hand
    bool wrecksVehicle;       // the barrel blows up its vehicle
    const char* line;         // logged before the strike, if any
    bool goesOn;
};

const StrikeRule kStrikeRules[] = {
    {&tags::Desert, nullptr, true, false, false, false, nullptr, false},
    {&tags::Terrorist, nullptr, false, true, true, false, "Hit bullet slow motion", true},
    {&tags::Barrel, &LevelLogic::enemyVehicleInScene, false, false, false, true, nullptr, false},
    {&tags::TowerTerrorist, &LevelLogic::towerTerroristInScene, false, true, false, false, nullptr, true},
    {&tags::flesh, nullptr, false, false, false, false, nullptr, true},
};
// Any other tag: nothing more, and the bullet stops.
constexpr StrikeRule kOtherwise{nullptr, nullptr, false, false, false, false, nullptr, false};

const StrikeRule& ruleFor(rl::Name tag) {
    for (const StrikeRule& rule : kStrikeRules)
        if (*rule.tag == tag) return rule;
    return kOtherwise;
}

bool spared(const StrikeRule& rule) { return rule.sparedWithPistol && !soldierRule::sniperBulletHurtsSoldier(); }

// Every soldier in the scenes has a capsule body and hit points. One without a capsule is
// still hurt; one without hit points takes nothing. Either is said in the log.
void soldierHit(rl::SceneObject& struck, const rl::RaycastHit& hit, SniperBullet& bullet) {
    if (auto* capsule = struck.getComponent<rl::CapsuleCollider>()) capsule->setEnabled(false);
    else rl::Log::warn("\"{}\" has no CapsuleCollider to switch off", struck.name());
    if (auto* enemy = struck.getComponent<DamageEnemy>()) {
        HitFeedback::Strike told(struck);
        enemy->Damage(SniperBulletStrike::kDamage, hit, bullet.object());
        told.done();
    } else rl::Log::warn("\"{}\" has no DamageEnemy", struck.name());
}

// Whether a hit zone on the struck object takes the bullet (a target still standing).
bool takesZoneHit(const rl::SceneObject& struck) {
    for (const HitZone* zone : struck.getComponents<HitZone>())
        if (zone->enabled() && zone->target && !zone->target->dead()) return true;
    return false;
}

// Whether the bullet's points would kill the struck soldier now (a dead one takes nothing).
bool fellsSoldier(const rl::SceneObject& struck) {
    const DamageEnemy* enemy = struck.getComponent<DamageEnemy>();
    return enemy && !enemy->dead() && enemy->HP <= SniperBulletStrike::kDamage;
}

}  // namespace

bool SniperBulletStrike::strike(const rl::RaycastHit& hit, SniperBullet& bullet) {
    rl::SceneObject& struck = hit.object();
    rl::Log::info("{}", struck.name());
    if (rl::Trace::on(rl::TraceKind::Strike)) [[unlikely]]
        rl::TraceEvent(rl::TraceKind::Strike)
            .text("shooter", bullet.object().name())
            .text("target", struck.name())
            .text("tag", struck.tag().str())
            .point("point", hit.point);
    const StrikeRule& rule = ruleFor(struck.tag());
    if (spared(rule)) return rule.goesOn;
    if (rule.line) rl::Log::info("{}", rule.line);
    if (rule.wrecksVehicle) {
        wreckVehicle(hit);
        return rule.goesOn;
    }
    if (rule.countsOff) --*rule.countsOff;
    if (rule.impact) {
        // A hit-zone target that goes down is one soldier fewer, as a soldier's death is.
        const bool zoned = takesZoneHit(struck);
        const int felled = bullet.impact(hit);
        for (int left = felled; left > 0; --left) DamageEnemy::countOffFallen();
        if (zoned) HitFeedback::enemyHit(felled > 0);
    }
    if (rule.hurtsSoldier) soldierHit(struck, hit, bullet);
    return rule.goesOn;
}

void SniperBulletStrike::wreckVehicle(const rl::RaycastHit& barrelHit) {
    rl::SceneObject& struck = barrelHit.object();
    --*ruleFor(tags::Barrel).countsOff;
    if (auto* barrel = struck.getComponent<HitBarrel>()) {
        barrel->OnBarrelHit(barrelHit);
        HitFeedback::enemyHit(true);  // the vehicle is done for
    } else rl::Log::warn("\"{}\" has no HitBarrel", struck.name());
}

bool SniperBulletStrike::goesOn(const rl::RaycastHit& hit) const { return ruleFor(hit.object().tag()).goesOn; }

bool SniperBulletStrike::fells(const rl::RaycastHit& hit) const {
    const rl::SceneObject& struck = hit.object();
    const StrikeRule& rule = ruleFor(struck.tag());
    if (spared(rule)) return false;
    if (rule.wrecksVehicle) return true;
    if (rule.hurtsSoldier && fellsSoldier(struck)) return true;
    return rule.impact && targetsDowned(struck) > 0;
}

bool SniperBulletStrike::endsLevel(const rl::RaycastHit& hit) const {
    const rl::SceneObject& struck = hit.object();
    const StrikeRule& rule = ruleFor(struck.tag());
    if (spared(rule)) return false;
    // The counters as the strike would leave them, on a scratch copy.
    int terrorists = LevelLogic::enemyTerroristInScene;
    int vehicles = LevelLogic::enemyVehicleInScene;
    int towers = LevelLogic::towerTerroristInScene;
    auto scratch = [&](const int* counter) -> int& {
        return counter == &LevelLogic::enemyVehicleInScene ? vehicles : counter == &LevelLogic::towerTerroristInScene ? towers : terrorists;
    };
    // Only a strike that lowers a counter can be the one that ends the level.
    bool lowers = false;
    if (rule.countsOff) {
        --scratch(rule.countsOff);
        lowers = true;
    }
    if (rule.impact) {
        const int downed = targetsDowned(struck);
        terrorists -= downed;
        lowers = lowers || downed > 0;
    }
    if (rule.hurtsSoldier && fellsSoldier(struck)) {
        if (!rule.countsOff) --terrorists;  // a tower soldier is counted off his own counter only
        lowers = true;
    }
    return lowers && terrorists <= 0 && vehicles <= 0 && towers <= 0;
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

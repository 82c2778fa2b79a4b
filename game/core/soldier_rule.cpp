/*
 * Works out afresh at each call, from the scene and the level's counters, what a shot may do.
 */
#include "game/core/soldier_rule.h"

#include "engine/engine.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"

namespace soldierRule {

bool pistolInHand() { return rl::findObject(objects::ArmsPistol) != nullptr; }

RayHit rayHit() {
    if (pistolInHand()) return {25, "For Gun"};
    if (LevelLogic::enemyTerroristInScene >= 2) return {100, "For Sniper"};
    return {};
}

bool launchesSniperBullet() {
    // Tagged objects are counted here, not the level's counter that rayHit reads, so the two can
    // differ.
    int soldiers = 0;
    rl::activeScene().forEachWithTag(tags::Terrorist, [&](rl::SceneObject&) { ++soldiers; });
    return soldiers < 2 || LevelLogic::enemyVehicleInScene > 0 || LevelLogic::towerTerroristInScene >= 1;
}

}  // namespace soldierRule

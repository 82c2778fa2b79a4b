/*
 * Carries a playable level from its start to its win or loss. The start step registers the tagged
 * enemies, then sets the shared static counters from the objective list; each frame tests those
 * counters and the player's health, which other code changes directly. A loss acts in the frame
 * that finds it, while a win latches first and brings its panel and unlock later through a call by
 * name. The static steps reach the hub through `intance`, so start has to run before them.
 */
#include "game/level/LevelLogic.h"

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/preference_keys.h"
#include "game/core/required.h"
#include "game/core/tags.h"
#include "game/level/LockLevel.h"
#include "kits/advertising/advertising.h"

namespace {

rl::Canvas& canvasOf(rl::SceneObject& o) { return requiredComponent<rl::Canvas>(o, "Canvas"); }

rl::Canvas& canvasOf(std::string_view objectName) {
    rl::SceneObject* o = rl::findObject(objectName);
    if (!o) throw rl::MissingReference(fmt::format("no active object \"{}\"", objectName));
    return canvasOf(*o);
}

// NOTE: once one outcome has hidden the overlay, the other finds no active "GUIelements".
// It is hidden already, so the step goes on instead of ending there: otherwise a level lost
// after its completion would never latch gameOver nor show its advertisement.
void hideOverlay() {
    if (rl::SceneObject* overlay = rl::findObject(objects::GUIelements)) overlay->setActive(false);
}

}  // namespace

void LevelLogic::start() {
    intance = this;
    playerHealth = 100;
    rl::activeScene().forEachObject([&](rl::SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (objectiveFor(o.tag())) enemyObjects.emplace_back(&o);
    });
    // The lambda receives itself as `self` so that it can recurse. It skips the active test
    // because everything under a switched-off group is inactive.
    auto enlist = [&](auto& self, rl::SceneObject& o) -> void {
        if (objectiveFor(o.tag())) enemyObjects.emplace_back(&o);
        for (rl::SceneObject* child : o.children()) self(self, *child);
    };
    // Only inactive groups are enlisted here: the walk above has already registered an active
    // one's enemies, and a second entry would count them twice.
    for (const rl::ObjectRef& reserve : reserves)
        if (rl::SceneObject* group = reserve.get(); group && !group->activeInHierarchy()) enlist(enlist, *group);
    // Counting comes after both registrations, since it reads enemyObjects.
    for (const std::string& objective : levelObjective) ObjectiveWantsToComplete(objective);
    currentLevel = rl::activeScene().name();
}

namespace {
// One row ties a tag to its static counter and serves both lookups below.
const LevelLogic::Objective kObjectives[] = {
    {&tags::Terrorist, &LevelLogic::enemyTerroristInScene},
    {&tags::Vehicle, &LevelLogic::enemyVehicleInScene},
    {&tags::TowerTerrorist, &LevelLogic::towerTerroristInScene},
};
}  // namespace

const LevelLogic::Objective* LevelLogic::objective(std::string_view name) {
    for (const Objective& o : kObjectives)
        if (o.tag->str() == name) return &o;
    return nullptr;
}

const LevelLogic::Objective* LevelLogic::objectiveFor(rl::Name tag) {
    for (const Objective& o : kObjectives)
        if (*o.tag == tag) return &o;
    return nullptr;
}

// Overwrites the counter instead of adding to it, so an objective listed twice gives the same
// number. With three Terrorist and two Vehicle objects registered, "Vehicle" sets
// enemyVehicleInScene to 2.
void LevelLogic::ObjectiveWantsToComplete(std::string_view objectiveName) {
    const Objective* wanted = objective(objectiveName);
    if (!wanted) return;
    int n = 0;
    // Registered objects removed since start no longer carry a tag to compare.
    for (const rl::ObjectRef& enemy : enemyObjects)
        if (rl::SceneObject* o = enemy.get(); o && o->compareTag(*wanted->tag)) ++n;
    *wanted->left = n;
}

void LevelLogic::frame() {
    LevelCompleteLogic();
    GameOverLogic();
}

void LevelLogic::LevelCompleteLogic() {
    rl::Log::debug("Enemy Terrorist {} Vehicle {} Sniper {}", enemyTerroristInScene, enemyVehicleInScene, towerTerroristInScene);
    // The latch lets the delayed call be scheduled once, although the counters stay at zero in
    // later frames.
    if (enemyTerroristInScene <= 0 && enemyVehicleInScene <= 0 && towerTerroristInScene <= 0 && !intance->levelComplete) {
        intance->levelComplete = true;
        intance->invoke(operations::ShowNextLevelUI, 2.5f);
    }
}

void LevelLogic::GameOverLogic() {
    rl::Log::debug("{}   {}", playerHealth, gameOver ? "True" : "False");
    if (playerHealth <= 0 && !gameOver) {
        gameOverUI->setActive(true);
        gamePlayUI->setActive(false);
        hideOverlay();
        gameOver = true;
        ads::Advertising::instance().showInterstitial();  // when one is ready
    }
}

// Does nothing before completion or once the unlock is stored, so callers need not check first.
void LevelLogic::StoreLatchedUnlock() {
    if (!levelComplete || unlockStored_) return;
    UnlockLevels();
    unlockStored_ = true;
}

void LevelLogic::ShowNextLevelUI() {
    UnlockLevels();
    unlockStored_ = true;
    intance->nextLevelUI->setActive(true);
    intance->gamePlayUI->setActive(false);
    hideOverlay();
    ads::Advertising::instance().showInterstitial();  // when one is ready
}

// Finds the current level by comparing scene names. In world 1, level 3 stores the mark of level 4
// and sets levelIndex to 4. The inner loop stops one short, so a world's last level unlocks
// nothing.
void LevelLogic::UnlockLevels() {
    for (int w = 1; w <= LockLevel::worlds; ++w)
        for (int l = 1; l <= LockLevel::levels - 1; ++l) {
            const std::string level = scenes::level(w, l);
            if (currentLevel == level) {
                worldIndex = w;
                levelIndex = l + 1;
                rl::Engine::current().preferences().setInt(prefkeys::level(w, l + 1), 1);
            }
            rl::Log::info("{}", level);
        }
}

void LevelLogic::GamePausedLogic() {
    rl::Log::info("Game Paused");
    // Disabling the canvas leaves the object active, so the resume step can find it by name again.
    canvasOf(objects::GUIelements).setEnabled(false);
    canvasOf(*intance->gamePlayUI).setEnabled(false);
    intance->gamePauseUI->setActive(true);
}

void LevelLogic::GameResumeLogic() {
    canvasOf(objects::GUIelements).setEnabled(true);
    canvasOf(*intance->gamePlayUI).setEnabled(true);
    intance->gamePauseUI->setActive(false);
}

RL_COMPONENT(LevelLogic,
             RL_FIELDS(gameOverUI, gamePauseUI, nextLevelUI, gamePlayUI, levelObjective, reserves, levelComplete),
             RL_OPERATIONS(ShowNextLevelUI, GameOverLogic, LevelCompleteLogic, GamePausedLogic, GameResumeLogic))

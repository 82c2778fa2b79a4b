#pragma once
// The hub of a playable level. At level start it registers every enemy present by tag and
// turns the level's objective list into the three counters; every frame it tests for
// completion (all counters at zero or below) and for loss (player health at zero or below).
// Completion waits 2.5 s of game time, unlocks the next level, swaps the in-level interface
// for the next-level panel and shows an interstitial if one is ready; loss swaps in the
// game-over panel the same way. Both outcomes are latches and can both happen.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/name.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

class LevelLogic : public rl::Component {
public:
    // The level values: process-wide, read and written directly by the player, the enemies and
    // the damage code. They live for the whole program run; a level's start resets only
    // playerHealth (and the counters its objectives name).
    static inline float playerHealth = 100;
    static inline int enemyTerroristInScene = 0;
    static inline int enemyVehicleInScene = 0;
    static inline int towerTerroristInScene = 0;
    static inline bool enemyActive = false;
    static inline bool gamePaused = false;
    // Back to the values of program start (a test beginning a fresh "run").
    static void resetForNewRun() {
        playerHealth = 100;
        enemyTerroristInScene = 0;
        enemyVehicleInScene = 0;
        towerTerroristInScene = 0;
        enemyActive = false;
        gamePaused = false;
    }

    // The live level hub; empty between levels.
    static inline rl::Ref<LevelLogic> intance;

    // An objective a level may list: the kind of enemy (its tag, which is also the objective's
    // name: "Terrorist", "Vehicle", "TowerTerrorist") and the counter of those left.
    struct Objective {
        const rl::Name* tag;
        int* left;
    };
    // The objective of that name (or of that tag), or null for one the hub does not count.
    static const Objective* objective(std::string_view name);
    static const Objective* objectiveFor(rl::Name tag);

    rl::ObjectRef gameOverUI;   // shown when the level is lost
    rl::ObjectRef gamePauseUI;  // shown while paused
    rl::ObjectRef nextLevelUI;  // shown after completion
    rl::ObjectRef gamePlayUI;   // the in-level interface; carries a canvas
    std::vector<rl::ObjectRef> enemyObjects;  // registered at level start
    std::vector<std::string> levelObjective;  // "Terrorist", "Vehicle", "TowerTerrorist"; others ignored
    // Groups switched off at the start that join the fight later (a final battle's waves):
    // their enemies are registered with those in play, so the level is not complete before
    // they have come and fallen.
    std::vector<rl::ObjectRef> reserves;
    bool levelComplete = false;
    bool gameOver = false;
    std::string currentLevel;
    int worldIndex = 0;  // world and level unlocked last by this hub
    int levelIndex = 0;

    void start() override;
    void frame() override;

    // Completion has latched but its delayed panel (and the unlock with it) has not come yet:
    // the unlock is stored now, so a player who leaves first loses nothing.
    void StoreLatchedUnlock();

    static void LevelCompleteLogic();
    void GameOverLogic();
    void ShowNextLevelUI();
    // Called by the in-level menu right after it sets or clears gamePaused.
    static void GamePausedLogic();
    static void GameResumeLogic();

protected:
    void UnlockLevels();

private:
    bool unlockStored_ = false;
    void ObjectiveWantsToComplete(std::string_view objectiveName);
};

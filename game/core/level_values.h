#pragma once
// The level values: process-wide, held by LevelLogic (which derives from this), and read and
// written directly by the player, the enemies and the damage code. They live for the whole
// program run; LevelLogic resets only playerHealth (and the counters it is told to count)
// when a level starts.
struct LevelValues {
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
};

#pragma once
// Process-wide values of the player's guns that other components read.
struct PlayerValues {
    // Flipped by the sniper rifle at each "Aim" press, never reset; the look components turn
    // slower while it is set.
    static inline bool aimed = false;

    static void resetForNewRun() { aimed = false; }
};

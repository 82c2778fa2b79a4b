/*
 * Gives every level after the first an unlock mark of 0 where none is stored, and answers whether
 * a level is open.
 */
#include "game/level/LockLevel.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/preference_keys.h"

void LockLevel::start() { LockLevels(); }

void LockLevel::LockLevels() {
    rl::Preferences& prefs = rl::Engine::current().preferences();
    for (int w = 1; w <= worlds; ++w)
        for (int l = 2; l <= levels; ++l) {
            const std::string key = prefkeys::level(w, l);
            // Only absent keys are written, which keeps the 1 stored by a win.
            if (!prefs.hasKey(key)) prefs.setInt(key, 0);
        }
}

bool LockLevel::isUnlocked(int world, int level) {
    if (level == 1) return true;
    return rl::Engine::current().preferences().getInt(prefkeys::level(world, level), 0) == 1;
}

RL_COMPONENT(LockLevel)

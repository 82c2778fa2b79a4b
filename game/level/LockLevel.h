#pragma once
// The progress initialiser: gives every level after the first of each world an unlock mark
// of 0 (locked) where it has none yet. Marks already stored are never touched.
#include "engine/scene/component.h"

class LockLevel : public rl::Component {
public:
    static inline int worlds = 1;
    static inline int levels = 12;

    void start() override;

    // Whether level `level` of world `world` may be entered: level 1 always; any other only
    // with a stored mark of exactly 1.
    static bool isUnlocked(int world, int level);

private:
    void LockLevels();
};

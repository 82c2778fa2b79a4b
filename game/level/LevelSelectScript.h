#pragma once
// The level-selection screen of one world ("LevelScreen" + world): every level after the first
// is covered by its lock overlay ("LockedLevel" + level, which also takes the touches meant for
// its button) until the progress store holds its unlock mark; a level whose scene is not built
// yet stays covered, marked or not. A chosen level loads behind the loading screen, after an
// interstitial if one is ready; the back button loads the menu at once.
#include <string>

#include "engine/scene/component.h"

class LevelSelectScript : public rl::Component {
public:
    void start() override;

    void Selectlevel(const std::string& worldLevel);  // "1.3"
    void ReturnToMenu(const std::string& levelName);  // the scene to load: "Menu"

protected:
    std::string currentLevel;

private:
    void CheckLockedLevels();

    int worldIndex = 0;
    int levelIndex = 0;
};

// Sits in the selection scenes; it holds nothing and does nothing.
class LevelsControl : public rl::Component {};

#pragma once
// The in-level menu: the operations behind the buttons of a level's panels (which button sits
// on which panel is scene data). Pausing holds the enemies through LevelLogic's pause flag and
// the level's vehicle (the active object named "Vehicle", asked to "StopVehicle") while the
// game clock runs on; an interstitial shows at pause and on the way back to the menu, never on
// resume. Restart reloads the level's build position at once; the next level and the menu load
// behind the loading screen.
#include <string>

#include "engine/scene/component.h"

class UIGamePlay : public rl::Component {
public:
    void start() override;

    void PauseGame();
    void ResumeGame();
    void RestartGame();
    void NextLevel(const std::string& levelName);  // "Level1.4"
    void ReturnToMenu();

protected:
    std::string currentLevel;  // the scene to load next
};

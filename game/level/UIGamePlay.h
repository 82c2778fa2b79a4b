#pragma once
// The in-level menu: the operations behind the buttons of a level's panels (which button sits
// on which panel is scene data). Pausing holds the enemies through LevelLogic's pause flag and
// the level's vehicle (AIVehicleStoping's hold, when an active object named "Vehicle" is in
// the scene) while the game clock runs on; an interstitial shows at pause and on the way back
// to the menu, never on resume. Restart reloads the level's build position at once; the next
// level and the menu load behind the loading screen. A paused level that goes away takes its
// pause with it, so the scene that follows (the level again, the next one, the menu and the
// level after it) starts unpaused.
#include <string>

#include "engine/scene/component.h"

class UIGamePlay : public rl::Component {
public:
    void start() override;
    void onDestroy() override;

    void PauseGame();
    void ResumeGame();
    void RestartGame();
    void NextLevel(const std::string& levelName);  // "Level1.4"
    void ReturnToMenu();

protected:
    std::string currentLevel;  // the scene to load next
};

// The pause every level answers: the key P (the window's P, the gamepad's Start and the
// on-screen pause button all press it) pauses through the in-level menu on its object, and
// pressed again resumes. Once the level is won or lost it does nothing, and in a level with a
// live GamePlayGUI it steps aside: that display's own pause takes the key.
class PauseShortcut : public rl::Component {
public:
    void frame() override;
    // Pauses the level of the active scene if it can be paused and is not (the window losing
    // the focus asks this).
    static void pauseActiveLevel();
};

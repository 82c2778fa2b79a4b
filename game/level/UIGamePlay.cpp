#include "game/level/UIGamePlay.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "engine/input/input.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/required.h"
#include "game/level/GamePlayGUI.h"
#include "game/level/LevelLogic.h"
#include "game/level/loading.h"
#include "game/vehicles/AIVehicleStoping.h"
#include "kits/advertising/advertising.h"

namespace {

// By name, not by tag: a level whose vehicle is named otherwise does not hold it.
bool levelHasVehicle() { return rl::findObject(objects::Vehicle) != nullptr; }

// Leaving a won level before its delayed unlock ran (the display's slow motion stretches it
// tenfold) must not lose the unlock.
void storeLatchedUnlock() {
    if (LevelLogic* hub = LevelLogic::intance.get()) hub->StoreLatchedUnlock();
}

}  // namespace

void UIGamePlay::start() { currentLevel = rl::activeScene().name(); }

// Restart and the menu are on the pause panel: left set, the flag would freeze the enemies of
// the next level from its first frame, with no pause panel there to resume from.
void UIGamePlay::onDestroy() { LevelLogic::gamePaused = false; }

void UIGamePlay::PauseGame() {
    ads::Advertising::instance().showInterstitial();  // when one is ready; the pause goes on at once
    if (levelHasVehicle()) AIVehicleStoping::StopVehicle();
    LevelLogic::gamePaused = true;
    LevelLogic::GamePausedLogic();
}

void UIGamePlay::ResumeGame() {
    if (levelHasVehicle()) AIVehicleStoping::ResumeVehicle();
    LevelLogic::gamePaused = false;
    LevelLogic::GameResumeLogic();
}

void UIGamePlay::RestartGame() {
    storeLatchedUnlock();
    rl::Engine::current().loadScene(rl::activeScene().buildIndex());
}

void UIGamePlay::NextLevel(const std::string& levelName) {
    storeLatchedUnlock();
    currentLevel = levelName;
    startSequence(loadBehindLoadingScreen(currentLevel));
}

void UIGamePlay::ReturnToMenu() {
    storeLatchedUnlock();
    ads::Advertising::instance().showInterstitial();  // when one is ready
    currentLevel = scenes::Menu;
    startSequence(loadBehindLoadingScreen(currentLevel));
}

namespace {
bool levelOver() {
    const LevelLogic* hub = LevelLogic::intance.get();
    return !hub || hub->gameOver || hub->levelComplete;
}
}  // namespace

void PauseShortcut::frame() {
    // A level with a live heads-up display pauses through it: one pause for one press.
    if (const GamePlayGUI* display = GamePlayGUI::live.get(); display && display->isActiveAndEnabled()) return;
    if (!rl::Engine::current().input().keyDown(inputs::KeyP) || levelOver()) return;
    UIGamePlay& menu = requiredComponent<UIGamePlay>(object(), "UIGamePlay");
    if (LevelLogic::gamePaused) menu.ResumeGame();
    else menu.PauseGame();
}

void PauseShortcut::pauseActiveLevel() {
    if (!rl::Engine::exists() || LevelLogic::gamePaused || levelOver()) return;
    UIGamePlay* menu = nullptr;
    rl::activeScene().forEachObject([&](rl::SceneObject& o) {
        if (!menu && o.activeInHierarchy()) menu = o.getComponent<UIGamePlay>();
    });
    if (menu) menu->PauseGame();
}

RL_COMPONENT(UIGamePlay, RL_OPERATIONS(PauseGame, ResumeGame, RestartGame, NextLevel, ReturnToMenu))
RL_COMPONENT(PauseShortcut)

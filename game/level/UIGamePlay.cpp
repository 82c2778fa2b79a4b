#include "game/level/UIGamePlay.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/level/LevelLogic.h"
#include "game/level/loading.h"
#include "kits/advertising/advertising.h"

namespace {

void interstitialIfReady() {
    ads::Advertising& layer = ads::Advertising::instance();
    if (layer.isInterstitialReady()) layer.showInterstitial();
}

// By name, not by tag: a vehicle named otherwise is not held.
void askVehicle(rl::Name operation) {
    if (rl::SceneObject* vehicle = rl::findObject(objects::Vehicle)) vehicle->sendMessage(operation, {}, rl::Receiver::Optional);
}

}  // namespace

void UIGamePlay::start() { currentLevel = rl::activeScene().name(); }

void UIGamePlay::PauseGame() {
    interstitialIfReady();
    askVehicle(operations::StopVehicle);
    LevelLogic::gamePaused = true;
    LevelLogic::GamePausedLogic();
}

void UIGamePlay::ResumeGame() {
    askVehicle(operations::ResumeVehicle);
    LevelLogic::gamePaused = false;
    LevelLogic::GameResumeLogic();
}

void UIGamePlay::RestartGame() { rl::Engine::current().loadScene(rl::activeScene().buildIndex()); }

void UIGamePlay::NextLevel(const std::string& levelName) {
    currentLevel = levelName;
    startSequence(loadBehindLoadingScreen(currentLevel));
}

void UIGamePlay::ReturnToMenu() {
    interstitialIfReady();
    currentLevel = scenes::Menu;
    startSequence(loadBehindLoadingScreen(currentLevel));
}

RL_COMPONENT(UIGamePlay, RL_OPERATIONS(PauseGame, ResumeGame, RestartGame, NextLevel, ReturnToMenu))

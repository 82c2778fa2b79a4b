// The game's answers to the input script's commands that need its names: the level's pause
// goes through the in-level menu when the level has one (its panel shows, the vehicle holds),
// and the weapon switch is the switch button's message, so a demo records it.
#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "game/level/LevelLogic.h"
#include "game/level/UIGamePlay.h"

namespace {

void setPaused(bool paused) {
    if (paused == LevelLogic::gamePaused) return;
    UIGamePlay* menu = nullptr;
    rl::activeScene().forEachObject([&](rl::SceneObject& o) {
        if (!menu && o.activeInHierarchy()) menu = o.getComponent<UIGamePlay>();
    });
    if (!menu) LevelLogic::gamePaused = paused;
    else if (paused) menu->PauseGame();
    else menu->ResumeGame();
}

const bool registered = [] {
    rl::InputScript::GameHooks& hooks = rl::InputScript::gameHooks();
    hooks.setPaused = setPaused;
    hooks.switchWeapon = [] { rl::Engine::current().sendPlayerMessage("SwitchWeapon"); };
    return true;
}();

}  // namespace

#include "game/level/LevelSelectScript.h"

#include <filesystem>
#include <system_error>

#include "engine/base/log.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/preference_keys.h"
#include "game/level/LockLevel.h"
#include "game/level/loading.h"
#include "kits/advertising/advertising.h"

namespace {

// A level in the build order whose scene file is not there yet is coming, not playable.
bool built(const std::string& scene) {
    std::error_code ec;
    return std::filesystem::exists(rl::Engine::current().content().sceneFile(scene), ec);
}

}  // namespace

void LevelSelectScript::start() {
    for (int w = 1; w <= LockLevel::worlds; ++w)
        if (rl::activeScene().name() == scenes::levelScreen(w)) {
            worldIndex = w;
            CheckLockedLevels();
        }
}

void LevelSelectScript::CheckLockedLevels() {
    const rl::Preferences& prefs = rl::Engine::current().preferences();
    for (int l = 2; l <= LockLevel::levels; ++l) {
        levelIndex = l;
        const int mark = prefs.getInt(prefkeys::level(worldIndex, l), 0);
        rl::Log::info("{}", mark);
        if (mark != 1) continue;
        rl::SceneObject* overlay = rl::findObject(objects::LockedLevel(l));
        if (!built(scenes::level(worldIndex, l))) {
            rl::Log::info("{} is unlocked but not built yet: it stays covered", scenes::level(worldIndex, l));
            // The cover says why, when it has a line for it.
            if (rl::SceneObject* status = overlay ? overlay->findChild(objects::LockStatus) : nullptr)
                if (auto* text = status->getComponent<rl::Text>()) text->text = "Coming soon";
            continue;
        }
        if (overlay) overlay->setActive(false);
    }
}

void LevelSelectScript::Selectlevel(const std::string& worldLevel) {
    ads::Advertising::instance().showInterstitial();  // when one is ready; the load goes on behind it
    currentLevel = "Level" + worldLevel;
    startSequence(loadBehindLoadingScreen(currentLevel));
}

void LevelSelectScript::ReturnToMenu(const std::string& levelName) {
    ads::Advertising::instance().showInterstitial();  // when one is ready
    rl::Engine::current().loadScene(levelName);
}

RL_COMPONENT(LevelSelectScript, RL_OPERATIONS(Selectlevel, ReturnToMenu))
RL_COMPONENT(LevelsControl)

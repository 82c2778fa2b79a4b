#include "game/level/GamePlayGUI.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/screen.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/preference_keys.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"
#include "game/player/playercontroller.h"

namespace {

// The reference layout's rectangles.
constexpr rl::Vec4 kGaugeRect{50, 50, 256, 100};
constexpr rl::Vec4 kPauseRect{1130, 50, 128, 50};
constexpr rl::Vec4 kWeaponRect{1120, 200, 100, 100};

// Mission ends: the clock slows to a tenth, so these last ten times longer on the wall clock.
constexpr float kSlowMotion = 0.1f;
constexpr float kMissionFailDelay = 0.6f;
constexpr float kMissionClearDelay = 0.4f;
constexpr float kGameOverDelay = 1.6f;
constexpr int kClearedTree = 17;  // the enemies' root with this few objects left is cleared
constexpr int kWaveCleared = 15;
constexpr float kTankRefillAt = 40, kFinalRefillAt = 30;

// Entry `i` of a designer list; a list too short ends the step with one line.
template <class T> const T& entry(const std::vector<T>& list, std::size_t i, const char* field) {
    if (i >= list.size())
        throw rl::MissingReference(fmt::format("{} has {} entries, entry {} is needed", field, list.size(), i));
    return list[i];
}

rl::SceneObject& need(const rl::ObjectRef& ref) { return *ref; }

void show(const rl::ObjectRef& ref, bool shown) { need(ref).setActive(shown); }

// The start step's rule for the listener: full volume until the options screen has stored a
// sound setting, then that setting.
float soundVolume() {
    const rl::Preferences& prefs = rl::Engine::current().preferences();
    return prefs.getString(prefkeys::SoundStatus).empty() ? 1.0f : prefs.getFloat(prefkeys::Sound);
}

bool spriteExists(const std::string& name) {
    return rl::SpriteCatalogue::forFolder(rl::Engine::current().content().dir()).find(name) != nullptr;
}

int buildPosition() { return rl::activeScene().buildIndex(); }

}  // namespace

rl::Vec2 GamePlayGUI::referenceScale(float width, float height) { return {width / 1280.0f, height / 800.0f}; }

int GamePlayGUI::activeInTree(const rl::SceneObject* root) {
    if (!root || !root->activeInHierarchy()) return 0;
    int n = 1;
    for (const rl::SceneObject* child : root->children()) n += activeInTree(child);
    return n;
}

void GamePlayGUI::start() {
    live = this;
    LoadResources();
    rl::AudioListener::setVolume(soundVolume());
    _PLAYERHEALTH = 100;
    wpStatus = WeaponStatus::Sniper;
}

void GamePlayGUI::LoadResources() {
    // A name the content paints as something else than a picture gives no texture.
    pauseTex = spriteExists("pause") ? "pause" : "";
    changeWeaponTex = spriteExists("ChangeWeapon") ? "ChangeWeapon" : "";
    skin_ = rl::GuiSkin::named(gameSkin);
}

void GamePlayGUI::onDestroy() {
    if (live.get() == this) live.reset();
    // NOTE: the slow motion of a mission's end and the frozen clock of the pause belong to this
    // scene; the one that follows starts at normal speed and with the sound on.
    if (!rl::Engine::exists()) return;
    rl::Engine::current().clock().setTimeScale(1);
    rl::AudioListener::setVolume(soundVolume());
}

void GamePlayGUI::frame() {
    if (_PLAYERHEALTH <= 0 && !GameEnd) {
        GameEnd = true;
        rl::Engine::current().clock().setTimeScale(kSlowMotion);
        invoke(operations::MissionFail, kMissionFailDelay);
        show(zoomCamera, false);
        show(actualCamera, true);
    }
    const int at = buildPosition();
    if (at == kTankStageFirst || at == kTankStageLast) OnTankEnemyStart();
    else if (at == kFinalBattle) FinalBattleStart();
    else BeforeFinalBattleStart();
    if (_GamePaused) {
        show(GamePausedCamera, true);
        show(GamePausedGUI, true);
        show(playerCamera, false);
    }
}

void GamePlayGUI::clearSteps() {
    GameClear = true;
    rl::Engine::current().clock().setTimeScale(kSlowMotion);
    invoke(operations::MissionClear, kMissionClearDelay);
    show(zoomCamera, false);
    show(actualCamera, true);
}

void GamePlayGUI::BeforeFinalBattleStart() {
    if (activeInTree(&need(entry(ENEMYSTATUS, 0, "ENEMYSTATUS"))) <= kClearedTree && !GameClear) clearSteps();
}

void GamePlayGUI::OnTankEnemyStart() {
    if (activeInTree(&need(entry(ENEMYSTATUS, 0, "ENEMYSTATUS"))) <= kClearedTree) {
        if (!GameClear) clearSteps();
        return;
    }
    // One refill in a tank stage.
    if (_PLAYERHEALTH <= kTankRefillAt && HealthFull != 1) {
        _PLAYERHEALTH = 100;
        ++HealthFull;
    }
}

void GamePlayGUI::FinalBattleStart() {
    if (_PLAYERHEALTH <= 0) rl::Log::info("Game Over");
    else if (_PLAYERHEALTH <= kFinalRefillAt && HealthFull != 2) {  // two refills in the final battle
        _PLAYERHEALTH = 100;
        ++HealthFull;
    }
    rl::SceneObject& first = need(entry(LastBattleEnemy, 0, "LastBattleEnemy"));
    if (first.activeSelf() && !first.getComponentInChildren<rl::CapsuleCollider>()) {
        first.setActive(false);
        show(entry(LastBattleEnemy, 1, "LastBattleEnemy"), true);
        return;
    }
    rl::SceneObject& second = need(entry(LastBattleEnemy, 1, "LastBattleEnemy"));
    if (activeInTree(&second) <= kWaveCleared && second.activeSelf()) {
        second.setActive(false);
        show(entry(LastBattleEnemy, 2, "LastBattleEnemy"), true);
        return;
    }
    rl::SceneObject& third = need(entry(LastBattleEnemy, 2, "LastBattleEnemy"));
    if (activeInTree(&third) <= kWaveCleared && third.activeSelf()) {
        invoke(operations::GameOver, kGameOverDelay);
        third.setActive(false);
    }
}

void GamePlayGUI::gui() {
    const rl::Vec2 scale = referenceScale(static_cast<float>(rl::Screen::width), static_cast<float>(rl::Screen::height));
    xPos = scale.x;
    yPos = scale.y;
    rl::ImmediateGui::setScale(scale);
    if (_GamePaused || _PLAYERHEALTH <= 0) return;
    if (buildPosition() >= kWeaponSwitchFrom) GUIBeforFinalBattleStart();
    HealthCalculation();
    PauseDialog();
}

void GamePlayGUI::GUIBeforFinalBattleStart() {
    // The gui pass may see one held key several times: the latch makes it one switch a press.
    if (rl::Engine::current().input().key(inputs::KeyC)) {
        if (!changeWeapon) {
            changeWeapon = true;
            switchWeapon();
        }
    } else {
        changeWeapon = false;
    }
    if (rl::ImmediateGui::button(kWeaponRect, changeWeaponTex, buttonStyle())) switchWeapon();
}

void GamePlayGUI::switchWeapon() {
    if (wpStatus == WeaponStatus::Sniper) {
        wpStatus = WeaponStatus::Launcher;
        show(RocketLauncher, true);
        show(SniperGun, false);
        show(zoomCamera, false);
        show(actualCamera, true);
    } else {
        wpStatus = WeaponStatus::Sniper;
        show(SniperGun, true);
        show(RocketLauncher, false);
        show(zoomCamera, true);
    }
}

void GamePlayGUI::HealthCalculation() {
    // Exact steps of 5 only: a health between two steps has no picture.
    for (int k = 0; k <= 20; ++k)
        if (_PLAYERHEALTH == static_cast<float>(100 - 5 * k)) {
            rl::ImmediateGui::drawTexture(kGaugeRect, entry(healthArray, static_cast<std::size_t>(k), "healthArray").name);
            return;
        }
}

void GamePlayGUI::PauseDialog() {
    if (rl::Engine::current().input().key(inputs::KeyP)) pause();
    if (rl::ImmediateGui::button(kPauseRect, pauseTex, buttonStyle())) pause();
}

void GamePlayGUI::pause() {
    rl::Engine::current().clock().setTimeScale(0);
    _GamePaused = true;
    rl::AudioListener::setVolume(0);
}

void GamePlayGUI::ResumeGame() {
    if (!_GamePaused) return;
    _GamePaused = false;
    rl::Engine::current().clock().setTimeScale(1);
    rl::AudioListener::setVolume(soundVolume());
    show(GamePausedCamera, false);
    show(GamePausedGUI, false);
    show(playerCamera, true);
}

void GamePlayGUI::MissionFail() {
    show(GameOverGUI, true);
    show(GamePausedCamera, true);
    show(playerCamera, false);
}

void GamePlayGUI::MissionClear() {
    show(GAMECLEARGUI, true);
    show(GamePausedCamera, true);
    show(playerCamera, false);
}

void GamePlayGUI::GameOver() {
    // The menu comes at once, before the hub's own unlock of the next level would run: the
    // battle is won, so the level after it opens now.
    if (LevelLogic* hub = LevelLogic::intance.get()) hub->StoreLatchedUnlock();
    rl::Engine::current().clock().setTimeScale(1);
    rl::Engine::current().loadScene(kAfterFinalBattle);
}

// --- the health link ---

float GamePlayHealthLink::displayedHealth(float playerHealth) {
    if (!(playerHealth > 0)) return 0;
    return std::min(100.0f, std::ceil(playerHealth / 5.0f) * 5.0f);
}

void GamePlayHealthLink::frame() {
    float& shown = GamePlayGUI::_PLAYERHEALTH;
    // The display raised its health to 100 since this link wrote it: a refill, which heals.
    if (written_ >= 0 && shown != written_ && shown == 100) {
        rl::SceneObject* player = rl::findWithTag(tags::Player);
        if (auto* controller = player ? player->getComponent<playercontroller>() : nullptr) controller->restoreHealth(100);
        else if (LevelLogic::playerHealth > 0) LevelLogic::playerHealth = 100;
    }
    shown = displayedHealth(LevelLogic::playerHealth);
    written_ = shown;
}

void GP_SceneObjectActivation::awake() { show(sceneObject, true); }

RL_COMPONENT(GamePlayGUI,
             RL_FIELDS(_GamePaused, healthArray, gameSkin, GamePausedCamera, GamePausedGUI, playerCamera, GameOverGUI,
                       GAMECLEARGUI, zoomCamera, actualCamera, ENEMYSTATUS, SniperGun, RocketLauncher, LastBattleEnemy),
             RL_OPERATIONS(ResumeGame, MissionFail, MissionClear, GameOver))
RL_COMPONENT(GamePlayHealthLink)
RL_COMPONENT(GP_SceneObjectActivation, RL_FIELDS(sceneObject))
RL_COMPONENT(WeaponIcon)

#pragma once
// The gameplay heads-up display of the later levels, drawn in the immediate-mode GUI: a health
// gauge, a pause button and, from build position 9 on, a button that swaps the sniper rifle for
// the rocket launcher. It also runs the level's stage rule, chosen by the scene's build
// position: 11 and 12 are the tank stage (a clear rule and one health refill), 13 the final
// battle (three waves, two refills, then back to the scene at build position 2), any other an
// ordinary clear rule. A mission's end slows the game clock to a tenth before its panel shows.
//
// It keeps its own health value and its own pause, apart from LevelLogic's. Its pause stops
// the game clock and mutes the listener; ResumeGame (a button on the paused panel) undoes both.
// A display that goes away puts the clock back to normal speed and the listener back to the
// "Sound" preference, so the next scene never starts slowed or frozen.
#include <string>
#include <vector>

#include "engine/content/sprites.h"
#include "engine/interface/immediate_gui.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"

enum class WeaponStatus : std::int32_t { Sniper = 0, Launcher = 1 };

class GamePlayGUI : public rl::Component {
public:
    // The display's health: 100 at program start and whenever a display starts; the refills
    // raise it back to 100. GamePlayHealthLink ties it to the player's.
    static inline float _PLAYERHEALTH = 100;
    // The live display; empty in scenes without one.
    static inline rl::Ref<GamePlayGUI> live;

    // Build positions of the stages.
    static constexpr int kWeaponSwitchFrom = 9;
    static constexpr int kTankStageFirst = 11, kTankStageLast = 12;
    static constexpr int kFinalBattle = 13;
    static constexpr int kAfterFinalBattle = 2;

    bool _GamePaused = false;
    float xPos = 1, yPos = 1;
    float consWidth = 1280, consHeight = 800;
    std::vector<rl::SpriteName> healthArray;  // entry k for health 100 - 5k
    std::string pauseTex;                     // "pause", or empty when the content has no such picture
    std::string changeWeaponTex;              // "ChangeWeapon", likewise
    std::string gameSkin;                     // the skin whose first custom style draws both buttons
    rl::ObjectRef GamePausedCamera, GamePausedGUI;
    rl::ObjectRef playerCamera;
    rl::ObjectRef GameOverGUI;
    rl::ObjectRef GAMECLEARGUI;
    rl::ObjectRef zoomCamera;
    rl::ObjectRef actualCamera;
    std::vector<rl::ObjectRef> ENEMYSTATUS;  // entry 0: the root the mission's enemies live under
    bool GameEnd = false;
    bool GameClear = false;
    WeaponStatus wpStatus = WeaponStatus::Sniper;
    rl::ObjectRef SniperGun, RocketLauncher;
    bool changeWeapon = false;  // C is held: it switched once for this press
    std::vector<rl::ObjectRef> LastBattleEnemy;  // the final battle's three waves, in order
    int HealthFull = 0;

    void start() override;
    void frame() override;
    void gui() override;
    void onDestroy() override;

    // Bound to the paused panel's button: play on from where the pause left it.
    void ResumeGame();

    // Reached by name, after a delay on the game clock.
    void MissionFail();
    void MissionClear();
    void GameOver();

    // The steps of start, the frame and the gui pass (public for the tests' sake).
    void LoadResources();
    void BeforeFinalBattleStart();
    void OnTankEnemyStart();
    void FinalBattleStart();
    void GUIBeforFinalBattleStart();
    void HealthCalculation();
    void PauseDialog();

    // The scale from the reference layout to the screen, as the gui pass sets it.
    static rl::Vec2 referenceScale(float width, float height);
    // How many objects of the tree under `root` are active, the root included (0 for none).
    static int activeInTree(const rl::SceneObject* root);

private:
    void clearSteps();
    void switchWeapon();
    void pause();
    const rl::GuiStyle* buttonStyle() const { return skin_.firstCustomStyle(); }
    rl::GuiSkin skin_;
};

// Ties the display's health to the player's: every frame the display reads the player's
// health rounded up to a multiple of 5 (0 only when dead), so one of its gauge pictures always
// fits, and a refill of the display (its health raised to 100) heals the player to 100.
// Sits beside the display.
class GamePlayHealthLink : public rl::Component {
public:
    void frame() override;

    static float displayedHealth(float playerHealth);

private:
    float written_ = -1;  // what this link wrote last; another value of 100 is a refill
};

// Switches one object on when its own is created.
class GP_SceneObjectActivation : public rl::Component {
public:
    rl::ObjectRef sceneObject;
    void awake() override;
};

// A weapon's icon: a marker with no behaviour of its own.
class WeaponIcon : public rl::Component {
public:
    void start() override {}
    void frame() override {}
};

// The later levels' heads-up display on tiny scenes (tests/scenes/display/content), laid out
// so the stage rules fall on their build positions: 8 ordinary, 9 the first with the weapon
// switch, 10 a level with a hub, 11 a tank stage, 13 the final battle; position 2 is where the
// final battle ends up.
#include <gtest/gtest.h>

#include <array>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/content/sprites.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_actions.h"
#include "engine/input/offered_actions.h"
#include "engine/interface/gui.h"
#include "engine/interface/immediate_gui.h"
#include "engine/interface/screen.h"
#include "engine/sound/audio.h"
#include "game/core/input_names.h"
#include "game/core/preference_keys.h"
#include "game/level/GamePlayGUI.h"
#include "game/level/LevelLogic.h"
#include "game/level/UIGamePlay.h"
#include "kits/advertising/advertising.h"
#include "kits/weapons/weapon_inventory.h"

namespace {

// Runs the later levels' display on small scenes and checks what it draws, which objects it
// switches on and off, and how it changes time and sound. A test loads a scene, changes the
// player's health, the input or the number of active soldiers, steps frames of 1/60 s, and then
// reads the display's fields or the list of pictures drawn. Health, volume, screen size and level
// values are static and outlive an engine, so the fixture sets them anew around each test. Input
// set by a test is seen by the game on the next stepped frame.
class DisplayTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60;
    static inline const std::filesystem::path kContent = std::filesystem::path(RIDGELINE_TEST_SCENES) / "display" / "content";

    // The static values are set before the engine exists, so that nothing in the first scene
    // starts from what an earlier test left behind. The screen is fixed at 1280 x 720 because
    // click() and the layout test count on that size.
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        GamePlayGUI::_PLAYERHEALTH = 100;
        rl::AudioListener::setVolume(1);
        rl::Screen::width = 1280;
        rl::Screen::height = 720;
        ads::Advertising::instance().reset();
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kContent});
    }
    // The engine goes first, taking its scene and components with it, and the static values are
    // reset once nothing is left that could write to them.
    void TearDown() override {
        engine_.reset();
        ads::Advertising::instance().reset();
        LevelLogic::resetForNewRun();
        rl::AudioListener::setVolume(1);
    }
    // The extra frame lets the new scene start, so tests can look up its objects and read its
    // first drawing straight away.
    void load(const char* scene) {
        engine_->loadScene(scene);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    // Throws for a missing name, so the test fails with that name in its message instead of
    // following a null pointer.
    rl::SceneObject& object(const char* name) {
        rl::SceneObject* o = engine_->scene().find(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    // Finds inactive objects too, by walking the scene.
    rl::SceneObject* anyObject(const std::string& name) {
        // The walk can't be stopped early, so the first match is kept and later objects of the
        // same name are passed over.
        rl::SceneObject* found = nullptr;
        engine_->scene().forEachObject([&](rl::SceneObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    // An object under an inactive parent counts as inactive, and so does a name that isn't in the
    // scene at all. A check for false therefore passes for a misspelt name too.
    bool active(const std::string& name) {
        rl::SceneObject* o = anyObject(name);
        return o && o->activeInHierarchy();
    }
    // Looked up on every call, since loading a scene replaces the component and a kept reference
    // would dangle.
    GamePlayGUI& display() { return *object("Display").getComponent<GamePlayGUI>(); }
    // The display alone, its health set by the test rather than by the player's.
    void unlinkHealth() { object("Display").getComponent<GamePlayHealthLink>()->setEnabled(false); }
    rl::Input& input() { return engine_->input(); }
    float timeScale() { return engine_->clock().timeScale(); }

    // Gives the name of the first gauge picture in the current list of draws, or nothing if the
    // display drew without one.
    std::optional<std::string> gaugeDrawn() {
        for (const rl::GuiDraw& d : rl::ImmediateGui::draws())
            if (d.texture.starts_with("gauge.health.")) return d.texture;
        return std::nullopt;
    }
    bool drawn(const std::string& texture) {
        for (const rl::GuiDraw& d : rl::ImmediateGui::draws())
            if (d.texture == texture) return true;
        return false;
    }
    // Presses the pointer at a point of the 1280 x 800 layout, on the 1280 x 720 screen.
    void click(rl::Vec2 layout) {
        // The scale here is (1, 0.9). The layout counts y from the top and the pointer from the
        // bottom, hence the subtraction: the weapon button at (1170, 250) is pressed at (1170, 720
        // - 225 = 495).
        const rl::Vec2 s = GamePlayGUI::referenceScale(1280, 720);
        input().setPointer({layout.x * s.x, 720 - layout.y * s.y}, true);
        frames(1);
        // The release gets a frame of its own, so that a following click counts as a new press.
        input().setPointer({layout.x * s.x, 720 - layout.y * s.y}, false);
        frames(1);
    }
    // Switches off prefix0 up to prefix(count - 1), all of which must exist in the scene. Objects
    // that are already inactive are still found, so a later call with a larger count may cover
    // them again.
    void deactivate(const char* prefix, int count) {
        for (int i = 0; i < count; ++i) anyObject(prefix + std::to_string(i))->setActive(false);
    }

    std::unique_ptr<rl::Engine> engine_;
};

// Points inside the two buttons, in the 1280 x 800 layout with y from the top; click() turns them
// into screen positions.
constexpr rl::Vec2 kWeaponButton{1170, 250};
constexpr rl::Vec2 kPauseButton{1194, 75};

// --- the gauge ---

struct GaugeCase {
    float health;
    std::optional<std::string> picture;
    // Tells a display that merely lacks a gauge picture, as at 97.5, from one that draws nothing
    // at all, as at zero.
    bool anythingDrawn;
};

TEST_F(DisplayTest, TheGaugeShowsOnlyExactStepsOfFiveAndNothingAtZero) {
    const GaugeCase cases[] = {
        {100, "gauge.health.100", true}, {97.5f, std::nullopt, true}, {95, "gauge.health.95", true},
        {5, "gauge.health.5", true},     {4.9f, std::nullopt, true},  {0, std::nullopt, false},
    };
    for (const GaugeCase& c : cases) {
        load("DisplayOrdinary");
        // The link would overwrite the value set below with the player's own health. Every load
        // brings it back switched on, so it is switched off in each pass.
        unlinkHealth();
        GamePlayGUI::_PLAYERHEALTH = c.health;
        frames(1);
        SCOPED_TRACE(c.health);
        EXPECT_EQ(gaugeDrawn(), c.picture);
        EXPECT_EQ(!rl::ImmediateGui::draws().empty(), c.anythingDrawn);
    }
}

TEST_F(DisplayTest, TheLayoutStretchesFromTheReferenceToTheScreen) {
    load("DisplayOrdinary");
    frames(1);
    // The gauge at (50, 50, 256, 100) of 1280 x 800, on 1280 x 720.
    for (const rl::GuiDraw& d : rl::ImmediateGui::draws())
        if (d.texture == "gauge.health.100") {
            // Only the height differs between layout and screen: 720 / 800 = 0.9 takes y from 50
            // to 45 and the height from 100 to 90, while x and the width stay as they are. The
            // rectangle's z and w are its width and height.
            EXPECT_FLOAT_EQ(d.rect.x, 50);
            EXPECT_FLOAT_EQ(d.rect.y, 45);
            EXPECT_FLOAT_EQ(d.rect.z, 256);
            EXPECT_FLOAT_EQ(d.rect.w, 90);
        }
    // The buttons sit on the skin's first custom style.
    EXPECT_TRUE(drawn("hud.custom0"));
    EXPECT_TRUE(drawn("pause"));
}

TEST_F(DisplayTest, ThePlayersHealthReachesTheGaugeRoundedUpToAStep) {
    struct Case {
        float player, shown;
    };
    // Rounding up keeps a living player off zero: 41 is 8.2 steps of five and becomes 9, shown as
    // 45, and 0.3 becomes 5. Below zero it stops at 0. The results are multiples of five, the
    // values the gauge has pictures for.
    for (const Case c : {Case{100, 100}, Case{97.5f, 100}, Case{95, 95}, Case{41, 45}, Case{0.3f, 5}, Case{0, 0}, Case{-12, 0}})
        EXPECT_EQ(GamePlayHealthLink::displayedHealth(c.player), c.shown) << c.player;
    load("DisplayOrdinary");
    // 62 is 12.4 steps, which rounds up to 13 and selects the picture for 65.
    LevelLogic::playerHealth = 62;
    frames(2);
    EXPECT_EQ(gaugeDrawn(), "gauge.health.65");
}

// --- the weapon switch ---

TEST_F(DisplayTest, HoldingCSwitchesOnceAndAgainAfterARelease) {
    load("DisplaySwitch");
    input().setKey(inputs::KeyC, true);
    // Ten is an even number on purpose of the check: a switch on every held frame would end at the
    // sniper rifle again and fail here.
    frames(10);
    EXPECT_EQ(display().wpStatus, WeaponStatus::Launcher);
    EXPECT_TRUE(active("RocketLauncher"));
    EXPECT_FALSE(active("SniperGun"));
    EXPECT_FALSE(active("ZoomCamera"));
    input().setKey(inputs::KeyC, false);
    // The display must see a frame with the key up, otherwise the next press would look like the
    // same one still held.
    frames(1);
    input().setKey(inputs::KeyC, true);
    frames(10);
    EXPECT_EQ(display().wpStatus, WeaponStatus::Sniper);
    EXPECT_TRUE(active("SniperGun"));
    EXPECT_FALSE(active("RocketLauncher"));
    EXPECT_TRUE(active("ZoomCamera"));
}

TEST_F(DisplayTest, TheWeaponSwitchStartsAtBuildPositionNine) {
    struct Case {
        const char* scene;
        bool offered;
    };
    for (const Case c : {Case{"DisplayOrdinary", false}, Case{"DisplaySwitch", true}}) {
        SCOPED_TRACE(c.scene);
        load(c.scene);
        // The button and the key follow the same rule, so a stage without the button must ignore C
        // as well.
        EXPECT_EQ(drawn("ChangeWeapon"), c.offered);
        input().setKey(inputs::KeyC, true);
        frames(3);
        input().setKey(inputs::KeyC, false);
        EXPECT_EQ(display().wpStatus, c.offered ? WeaponStatus::Launcher : WeaponStatus::Sniper);
        // Lets the release reach the game before the next scene loads, so that no held key is
        // carried into it.
        frames(1);
    }
}

TEST_F(DisplayTest, ClickingOrTouchingTheWeaponButtonSwitches) {
    load("DisplaySwitch");
    click(kWeaponButton);
    EXPECT_EQ(display().wpStatus, WeaponStatus::Launcher);
    const rl::Vec2 s = GamePlayGUI::referenceScale(1280, 720);
    // A touch uses the same upward y as the pointer, and its Began frame alone is enough to
    // switch. The click above chose the launcher, so this one returns to the sniper rifle.
    input().setTouches({{1, rl::TouchPhase::Began, {kWeaponButton.x * s.x, 720 - kWeaponButton.y * s.y}}});
    frames(1);
    input().setTouches({});
    EXPECT_EQ(display().wpStatus, WeaponStatus::Sniper);
    // A click beside it does nothing.
    click({1000, 250});
    EXPECT_EQ(display().wpStatus, WeaponStatus::Sniper);
}

TEST_F(DisplayTest, TheInventoryFollowsTheDisplaysWeaponAndLeavesTheSwitchToIt) {
    load("DisplaySwitch");
    auto& inventory = *object("Player").getComponent<WeaponInventory>();
    EXPECT_EQ(inventory.currentWeapon, 0);
    // With a display in the scene the inventory's own switch must do nothing. A full second is
    // stepped so that even a slow switch would have shown.
    inventory.SwitchWeapon();
    frames(60);
    EXPECT_TRUE(active("SniperGun"));
    EXPECT_EQ(inventory.currentWeapon, 0);
    input().setKey(inputs::KeyC, true);
    frames(2);
    // The display decides and the inventory follows: its index 0 goes with the sniper rifle and 1
    // with the rocket launcher.
    EXPECT_EQ(inventory.currentWeapon, 1);
    EXPECT_TRUE(active("RocketLauncher"));
}

TEST(DisplayInput, EveryWeaponSwitchAlsoPressesC) {
    // Both actions end in the same key, which is what the display listens to. An empty frame must
    // lift the key again, or it would stay held and later presses would go unnoticed.
    for (rl::Action a : {rl::Action::SwitchWeapon, rl::Action::KeyC}) {
        rl::Input input;
        rl::InputWriter writer;
        rl::InputFrame frame;
        frame.hold(a);
        writer.write(input, frame);
        EXPECT_TRUE(input.key(inputs::KeyC));
        writer.write(input, rl::InputFrame{});
        EXPECT_FALSE(input.key(inputs::KeyC));
    }
    // Two held at once and one let go: C stays down.
    rl::Input input;
    rl::InputWriter writer;
    rl::InputFrame both;
    both.hold(rl::Action::SwitchWeapon);
    both.hold(rl::Action::KeyC);
    writer.write(input, both);
    // KeyC is let go while SwitchWeapon is still held. Were the key lifted for each released
    // action by itself, it would go up here although one holder remains.
    rl::InputFrame one;
    one.hold(rl::Action::SwitchWeapon);
    writer.write(input, one);
    EXPECT_TRUE(input.key(inputs::KeyC));
}

// --- the stage rules ---

TEST_F(DisplayTest, AClearedMissionShowsItsPanelFourSecondsOfRealTimeLater) {
    load("DisplayOrdinary");
    frames(5);
    EXPECT_FALSE(display().GameClear);
    deactivate("Soldier", 2);  // 17 objects left under the root, itself included
    frames(1);
    EXPECT_TRUE(display().GameClear);
    // Game time now runs at a tenth, while step() still advances real time by a full frame.
    // Counted in game time, the four seconds would take 2400 frames; the panel is expected within
    // 250.
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    EXPECT_FALSE(active("ZoomCamera"));
    frames(230);  // 3.83 s
    EXPECT_FALSE(active("ClearPanel"));
    frames(20);  // 4.17 s
    EXPECT_TRUE(active("ClearPanel"));
    EXPECT_TRUE(active("PausedCamera"));
    EXPECT_FALSE(active("PlayerCamera"));
}

TEST_F(DisplayTest, AFailedMissionShowsItsPanelSixSecondsOfRealTimeLater) {
    load("DisplayOrdinary");
    LevelLogic::playerHealth = 0;
    frames(2);
    EXPECT_TRUE(display().GameEnd);
    EXPECT_FLOAT_EQ(timeScale(), 0.1f);
    // 340 frames are 5.67 s of real time and the next 30 make 6.17 s, so the panel has to appear
    // between the two checks.
    frames(340);
    EXPECT_FALSE(active("GameOverPanel"));
    frames(30);
    EXPECT_TRUE(active("GameOverPanel"));
}

// One fall in health and the number of refills expected from it. The cases sit on both sides of
// each limit: the tank stage refills at 40 but not at 41, the final battle at 30 but not at 31.
struct RefillCase {
    const char* scene;
    float fallTo;
    int refills;
};

TEST_F(DisplayTest, RefillsHealThePlayerAsOftenAsTheStageAllows) {
    const RefillCase cases[] = {{"DisplayTank", 40, 1}, {"DisplayTank", 41, 0}, {"DisplayFinal", 30, 2},
                                {"DisplayFinal", 31, 0}, {"DisplayOrdinary", 10, 0}};
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.fallTo));
        // The player's health is static and would otherwise enter the new scene at the last case's
        // low value, which could use up a refill before counting starts.
        LevelLogic::playerHealth = 100;
        load(c.scene);
        int healed = 0;
        // Four falls are more than the largest allowance of two, so a refill too many would be
        // counted. HealthFull must agree with the number of refills seen.
        for (int fall = 0; fall < 4; ++fall) {
            LevelLogic::playerHealth = c.fallTo;
            frames(3);
            if (LevelLogic::playerHealth == 100) ++healed;
        }
        EXPECT_EQ(healed, c.refills);
        EXPECT_EQ(display().HealthFull, c.refills);
    }
}

TEST_F(DisplayTest, TheTankStageClearsLikeAnOrdinaryOneAndThenNoLongerRefills) {
    load("DisplayTank");
    deactivate("Soldier", 2);
    frames(1);
    EXPECT_TRUE(display().GameClear);
    // 20 is below the tank stage's limit of 40 and its one refill is still unused, so the cleared
    // mission is what holds it back.
    LevelLogic::playerHealth = 20;
    frames(3);
    EXPECT_EQ(LevelLogic::playerHealth, 20);
}

TEST_F(DisplayTest, TheFinalBattleRunsItsThreeWavesAndEndsAtBuildPositionTwo) {
    load("DisplayFinal");
    frames(2);
    EXPECT_TRUE(active("Wave1"));
    EXPECT_FALSE(active("Wave2"));
    // First0 and First1 go here; First2 keeps the wave alive until the next call, which covers the
    // first two again and adds it.
    deactivate("First", 2);
    frames(2);
    EXPECT_TRUE(active("Wave1"));  // one soldier with a capsule still stands
    deactivate("First", 3);
    frames(1);
    EXPECT_FALSE(active("Wave1"));
    EXPECT_TRUE(active("Wave2"));
    // The second wave ends by a count of remaining objects: 17 - 1 = 16 is still too many, and 17
    // - 2 = 15 lets the third wave begin.
    deactivate("Second", 1);
    frames(2);
    EXPECT_TRUE(active("Wave2"));  // 16 of 17 left: above 15
    deactivate("Second", 2);
    frames(1);
    EXPECT_FALSE(active("Wave2"));
    EXPECT_TRUE(active("Wave3"));
    deactivate("Third", 2);
    frames(1);
    EXPECT_FALSE(active("Wave3"));
    // The last wave has ended, but the change of scene waits for a while, so the level is still
    // loaded on this frame.
    EXPECT_EQ(engine_->scene().name(), "DisplayFinal");
    frames(100);  // 1.67 s of game time
    EXPECT_EQ(engine_->scene().name(), "DisplayMenu");
    EXPECT_FLOAT_EQ(timeScale(), 1);
}

// --- the pause ---

TEST_F(DisplayTest, PPausesOnceAndThePanelResumes) {
    // Both preferences are written before the load because the display takes its volume from them.
    // A value other than 1 shows that resuming restores the saved volume and not simply full
    // sound.
    engine_->preferences().setString(prefkeys::SoundStatus, "set");
    engine_->preferences().setFloat(prefkeys::Sound, 0.4f);
    load("DisplayOrdinary");
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 0.4f);
    input().setKey(inputs::KeyP, true);
    // Five frames with the key held must count as one press; a pause that toggled on each frame
    // would go on and off.
    frames(5);
    EXPECT_TRUE(display()._GamePaused);
    EXPECT_FLOAT_EQ(timeScale(), 0);
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 0);
    EXPECT_TRUE(rl::ImmediateGui::draws().empty());
    EXPECT_TRUE(active("PausedCamera"));
    EXPECT_TRUE(active("PausedPanel"));
    EXPECT_FALSE(active("PlayerCamera"));
    input().setKey(inputs::KeyP, false);
    frames(2);
    EXPECT_TRUE(display()._GamePaused);  // a release is no way back
    display().ResumeGame();
    frames(1);
    EXPECT_FALSE(display()._GamePaused);
    EXPECT_FLOAT_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 0.4f);
    EXPECT_FALSE(active("PausedCamera"));
    EXPECT_FALSE(active("PausedPanel"));
    EXPECT_TRUE(active("PlayerCamera"));
    EXPECT_TRUE(drawn("pause"));
}

TEST_F(DisplayTest, ThePauseButtonPausesAndResumeIsReachableByName) {
    load("DisplayOrdinary");
    click(kPauseButton);
    EXPECT_TRUE(display()._GamePaused);
    object("Display").sendMessage("ResumeGame", {}, rl::Receiver::Required);
    // Read without a frame in between: the message resumes the game at once, even though time
    // stands still.
    EXPECT_FALSE(display()._GamePaused);
}

TEST_F(DisplayTest, ASceneChangeTakesTheSlowMotionAndThePauseWithIt) {
    // The clock and the listener's volume outlast the scene, so a display that goes away must put
    // both back itself. The two passes leave it with time at 0.1 and at 0.
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        load("DisplayOrdinary");
        if (paused) {
            input().setKey(inputs::KeyP, true);
            frames(1);
            input().setKey(inputs::KeyP, false);
            EXPECT_FLOAT_EQ(timeScale(), 0);
        } else {
            deactivate("Soldier", 2);
            frames(1);
            EXPECT_FLOAT_EQ(timeScale(), 0.1f);
        }
        load("DisplayMenu");
        EXPECT_FLOAT_EQ(timeScale(), 1);
        EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 1);
        // The menu scene has no display, so the static marker of a live one must have been
        // cleared.
        EXPECT_FALSE(GamePlayGUI::live);
    }
}

TEST_F(DisplayTest, PInALevelWithADisplayPausesOnlyThroughIt) {
    load("Level1.4");
    input().setKey(inputs::KeyP, true);
    frames(1);
    input().setKey(inputs::KeyP, false);
    frames(2);
    EXPECT_TRUE(display()._GamePaused);
    // This scene holds a level as well as a display, and both have a pause. Had P reached the
    // level too, its own flag would be set and would remain so after the display resumed.
    EXPECT_FALSE(LevelLogic::gamePaused);
}

TEST_F(DisplayTest, LeavingAWonLevelBeforeItsPanelKeepsTheUnlock) {
    load("Level1.4");
    const std::string next = prefkeys::level(1, 5);
    // With no enemies left to count the level is won within the next frames, but the unlock isn't
    // stored yet, as the check before leaving shows.
    LevelLogic::enemyTerroristInScene = 0;
    frames(2);
    ASSERT_TRUE(LevelLogic::intance->levelComplete);
    EXPECT_EQ(engine_->preferences().getInt(next, 0), 0);
    // Leaving must store the unlock itself, since the panel that is still to come will never be
    // shown.
    object("LevelHub").getComponent<UIGamePlay>()->RestartGame();
    EXPECT_EQ(engine_->preferences().getInt(next, 0), 1);
}

TEST_F(DisplayTest, LeavingBeforeCompletionUnlocksNothing) {
    load("Level1.4");
    // The counterpart of the test above: the same way out, but with enemies left, so the next
    // level must stay locked.
    object("LevelHub").getComponent<UIGamePlay>()->RestartGame();
    EXPECT_EQ(engine_->preferences().getInt(prefkeys::level(1, 5), 0), 0);
}

// --- the pictures ---

TEST_F(DisplayTest, TheGaugePicturesEmptyFromGreenToRed) {
    const rl::SpriteCatalogue& sprites = rl::SpriteCatalogue::forFolder(kContent);
    // A copy of the texel: the painted picture goes when the lambda returns.
    const auto texel = [&](const char* name, float fx) {
        const rl::SpritePixels p = sprites.find(name)->paint();
        // Samples at a fraction fx of the width, a little below the middle row: in a picture of
        // 100 texels, fx 0.2 reads column 20 of row 60. The four bytes are red, green, blue and
        // alpha.
        const std::uint8_t* t = p.at(static_cast<int>(fx * static_cast<float>(p.size)), p.size / 2 + p.size / 10);
        return std::array<std::uint8_t, 4>{t[0], t[1], t[2], t[3]};
    };
    const auto full = texel("gauge.health.100", 0.2f);
    EXPECT_GT(int{full[1]}, full[0] + 80);  // green
    EXPECT_EQ(int{full[3]}, 255);
    // At 10 the fill covers about the first tenth of the gauge, so 0.08 still lies on it, while
    // 0.6 lies on the empty track.
    const auto low = texel("gauge.health.10", 0.08f);
    EXPECT_GT(int{low[0]}, low[1] + 80);  // red
    const auto empty = texel("gauge.health.10", 0.6f);
    EXPECT_LT(int{empty[0]}, 40);  // the dark track, half see-through
    EXPECT_GT(int{empty[3]}, 100);
    EXPECT_LT(int{empty[3]}, 220);
    // Steps of five from 100 down to 0 give 21 names. The picture for 0 must exist too, although
    // the display draws nothing at zero.
    for (int k = 0; k <= 20; ++k) EXPECT_NE(sprites.find("gauge.health." + std::to_string(100 - 5 * k)), nullptr);
}

}  // namespace

namespace {

TEST_F(DisplayTest, ThePlayersOwnDisplayMakesRoomForTheLevelsDisplay) {
    load("DisplaySwitch");
    frames(1);
    EXPECT_FALSE(active("HealthBar"));
    EXPECT_FALSE(active("HealthBack"));
    EXPECT_TRUE(active("Marker"));
    // The level's display has its own weapon button, so the on-screen controls must not offer a
    // second one.
    EXPECT_FALSE(rl::OfferedActions::offered(rl::Action::SwitchWeapon));
    // The weapon readout moved down, between the pause button and the weapon button.
    EXPECT_FLOAT_EQ(object("HUD/WeaponName").getComponent<rl::Text>()->position.y, 148);
    EXPECT_FLOAT_EQ(object("HUD/Marker").getComponent<rl::Image>()->position.y, 20);
    // The display's own pause puts the player's display away with the play; its way back returns it.
    auto& hud = *object("HUD").getComponent<rl::Canvas>();
    auto& display = *object("Display").getComponent<GamePlayGUI>();
    // Setting the flag alone is enough, because the player's display reads it on the next frame;
    // ResumeGame clears it again.
    display._GamePaused = true;
    frames(1);
    EXPECT_FALSE(hud.enabled());
    display.ResumeGame();
    frames(1);
    EXPECT_TRUE(hud.enabled());
    // The display gone, the bar comes back.
    object("Display").getComponent<GamePlayGUI>()->setEnabled(false);
    frames(1);
    EXPECT_TRUE(active("HealthBar"));
    EXPECT_TRUE(rl::OfferedActions::offered(rl::Action::SwitchWeapon));
    EXPECT_FLOAT_EQ(object("HUD/WeaponName").getComponent<rl::Text>()->position.y, 78);
}

}  // namespace

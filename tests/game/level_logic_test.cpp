/*
 * Runs the level hub in small scenes and checks when it calls a level won or lost, and what
 * follows: panels, stored unlocks, advertisements and log lines. The tests set the static
 * counters, health and flags by hand, step frames, and read the result from the hub, the scene and
 * the preferences. Those statics outlast a scene load, so whether a value is set before or after
 * the load matters: the hub's start puts health back to 100 and recounts only the enemy kinds its
 * objective list names. The last part covers the component that writes the first locks, and the
 * objectives board.
 */
#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "engine/interface/gui.h"
#include "game/level/LockLevel.h"
#include "level_fixture.h"

using LevelLogicTest = LevelFixture;

TEST_F(LevelLogicTest, CountsActiveEnemiesOfEachListedKindAndIgnoresOtherStrings) {
    // Set before the load to show that the hub leaves the counter of an unlisted kind alone: 7 is
    // still there after the count.
    LevelLogic::enemyVehicleInScene = 7;  // left by an earlier level; "Vehicle" is not listed
    load("enemies.json");
    frames(1);
    // Three active soldiers (one under a parent), the inactive one is not registered.
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 3);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, 1);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 7);
    // The list holds one entry more than the soldiers and tower men together (3 + 1), so its size
    // cannot replace the counters.
    EXPECT_EQ(hub().enemyObjects.size(), 5u);
    EXPECT_EQ(hub().currentLevel, "Level1.2");
    EXPECT_FALSE(hub().levelComplete);
}

TEST_F(LevelLogicTest, AKindLeftOutOfTheListKeepsTheCounterOfThePreviousLevel) {
    // The leftover vehicle alone keeps this level open: completion needs every counter at zero,
    // listed or not. The five seconds run well past the 2.5 second delay of the panel.
    LevelLogic::enemyVehicleInScene = 1;
    loadAs("Level1.5", R"(["Terrorist"])");
    seconds(5);
    EXPECT_FALSE(hub().levelComplete);
    EXPECT_FALSE(shown("Interface/NextLevelUI"));
}

TEST_F(LevelLogicTest, StartResetsPlayerHealthButNotThePauseAndAlertFlags) {
    // All three are set before the load, and only the health is put back, from 3 to 100.
    LevelLogic::playerHealth = 3;
    LevelLogic::gamePaused = true;
    LevelLogic::enemyActive = true;
    load("hub.json");
    frames(1);
    EXPECT_EQ(LevelLogic::playerHealth, 100);
    EXPECT_TRUE(LevelLogic::gamePaused);
    EXPECT_TRUE(LevelLogic::enemyActive);
}

TEST_F(LevelLogicTest, EmptyObjectiveListCompletesAtOnceAndShowsTheNextLevelPanel2Point5SecondsLater) {
    advertisementsReady();
    load("hub.json");
    frames(1);
    EXPECT_TRUE(hub().levelComplete);
    // Frame 1 completes the level and starts the delay. These 149 frames bring it to 149/60, about
    // 2.48 s, and the single frame after them makes 150/60 = 2.5 s, when the panel appears and the
    // unlock is stored.
    frames(149);  // 2.5 s after the first frame is not reached yet
    EXPECT_FALSE(shown("Interface/NextLevelUI"));
    // pref() gives -1 for a key that is not stored, so this means nothing has been written yet,
    // not even a 0.
    EXPECT_EQ(pref("level1:4"), -1);
    frames(1);
    EXPECT_TRUE(shown("Interface/NextLevelUI"));
    EXPECT_FALSE(shown("Interface/GamePlayUI"));
    EXPECT_FALSE(shown("Interface/GUIelements"));
    EXPECT_EQ(pref("level1:4"), 1);
    EXPECT_EQ(interstitialsShown(), 1);
    EXPECT_EQ(hub().worldIndex, 1);
    // The scene is Level1.3, so the index holds the level just unlocked, not the one played.
    EXPECT_EQ(hub().levelIndex, 4);
    // Further frames with every counter at zero schedule nothing more.
    seconds(6);
    EXPECT_EQ(interstitialsShown(), 1);
}

TEST_F(LevelLogicTest, TheCompletionDelayFollowsTheGameClock) {
    load("hub.json");
    // The clock is stopped before the first frame, yet the level still completes, because the
    // counters are tested each frame whatever the game time. Only the delay waits.
    engine().clock().setTimeScale(0);
    seconds(10);
    EXPECT_TRUE(hub().levelComplete);
    EXPECT_FALSE(shown("Interface/NextLevelUI"));  // time stopped: the delay does not run out
    engine().clock().setTimeScale(0.5f);
    // At half speed 2.5 s of game time takes 5 s of frames: 4.9 s gives 2.45 s, still short, and
    // the next 0.2 s brings it to 2.55 s.
    seconds(4.9f);
    EXPECT_FALSE(shown("Interface/NextLevelUI"));
    seconds(0.2f);
    EXPECT_TRUE(shown("Interface/NextLevelUI"));
}

TEST_F(LevelLogicTest, CompletingALevelUnlocksOnlyTheNextLevelOfItsWorld) {
    struct Case {
        const char* scene;
        const char* key;  // stored as 1, or nullptr for nothing stored
    };
    // Level1.12 is the last of its world and Arena matches no level name, so neither has a next
    // level to unlock.
    const Case cases[] = {{"Level1.1", "level1:2"}, {"Level1.11", "level1:12"}, {"Level1.12", nullptr}, {"Arena", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // All cases share one engine, so marks left by the case before would be counted as this
        // one's.
        engine().preferences().deleteAll();
        loadAs(c.scene);
        rl::LogCapture log;
        seconds(3);
        int ones = 0;
        // Counts the stored ones under any key, so an unlock of the wrong level fails the test as
        // well as a missing one.
        for (const auto& [key, value] : engine().preferences().entries()) ones += value == rl::Preferences::Value(1);
        EXPECT_EQ(ones, c.key ? 1 : 0);
        if (c.key) {
            EXPECT_EQ(pref(c.key), 1);
        }
        // Every pair tested is logged, matching or not.
        EXPECT_EQ(log.count("Level1.1"), 1);
        EXPECT_EQ(log.count("Level1.11"), 1);
        // The last level has no successor and so is not among the names tested, even in the case
        // that plays it. The counts of 1 above also need whole names to match, since "Level1.1"
        // begins "Level1.11" too.
        EXPECT_EQ(log.count("Level1.12"), 0);
    }
}

TEST_F(LevelLogicTest, HealthOfZeroOrBelowLosesTheLevel) {
    struct Case {
        float health;
        bool lost;
    };
    // The limit is exactly zero: 0.01 still plays on, and negative zero counts as zero.
    for (const Case c : {Case{0.01f, false}, Case{0.0f, true}, Case{-0.0f, true}, Case{-25.0f, true}}) {
        SCOPED_TRACE(c.health);
        // The count of advertisements shown is a running total, so it is cleared for each case;
        // the reset also drops readiness, which is then given again.
        ads::Advertising::instance().reset();
        advertisementsReady();
        // An empty objective list would complete the level at once, so one kind is listed.
        loadAs("Level1.6", R"(["Terrorist"])");
        LevelLogic::enemyTerroristInScene = 1;
        frames(1);
        // Set after the first frame, because the hub's start would overwrite it with 100.
        LevelLogic::playerHealth = c.health;
        frames(1);
        EXPECT_EQ(hub().gameOver, c.lost);
        EXPECT_EQ(shown("Interface/GameOverUI"), c.lost);
        EXPECT_EQ(shown("Interface/GamePlayUI"), !c.lost);
        EXPECT_EQ(shown("Interface/GUIelements"), !c.lost);
        EXPECT_EQ(interstitialsShown(), c.lost ? 1 : 0);
    }
}

TEST_F(LevelLogicTest, NoAdvertisementIsShownWhenNoneIsReady) {
    // The fixture's SetUp has reset the advertising and this test makes nothing ready, yet the
    // loss must still go through.
    loadAs("Level1.6", R"(["Terrorist"])");
    LevelLogic::enemyTerroristInScene = 1;
    frames(1);
    LevelLogic::playerHealth = 0;
    frames(1);
    EXPECT_TRUE(hub().gameOver);
    EXPECT_EQ(interstitialsShown(), 0);
}

TEST_F(LevelLogicTest, ALevelLostAfterItsCompletionLatchesGameOverAndShowsBothPanels) {
    advertisementsReady();
    load("hub.json");
    seconds(3);  // completed: the overlay is hidden already
    ASSERT_TRUE(shown("Interface/NextLevelUI"));
    // The player closes the completion's advertisement once it may be closed.
    seconds(ads::kInterstitialCountdown + 0.1f);
    ads::Advertising::instance().close();
    ASSERT_FALSE(ads::Advertising::instance().fullScreen());
    rl::LogCapture log(rl::LogLevel::Error);
    LevelLogic::playerHealth = -1;
    // The second frame still has health below zero, but the total stays at 2, one for the
    // completion and one for the loss, because the loss step runs once.
    frames(2);
    EXPECT_TRUE(hub().gameOver);
    EXPECT_TRUE(shown("Interface/GameOverUI"));
    EXPECT_TRUE(shown("Interface/NextLevelUI"));
    EXPECT_EQ(interstitialsShown(), 2);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(LevelLogicTest, ALevelCompletedAfterItWasLostShowsTheNextLevelPanelToo) {
    loadAs("Level1.7", R"(["Terrorist"])");
    LevelLogic::enemyTerroristInScene = 1;
    frames(1);
    LevelLogic::playerHealth = 0;
    frames(1);
    ASSERT_TRUE(hub().gameOver);
    LevelLogic::enemyTerroristInScene = -1;  // a spawned soldier died after the count: still done
    seconds(3);
    EXPECT_TRUE(hub().levelComplete);
    EXPECT_TRUE(shown("Interface/NextLevelUI"));
    // The earlier loss does not hold back the unlock: completing Level1.7 stores the mark for
    // level 8.
    EXPECT_EQ(pref("level1:8"), 1);
}

TEST_F(LevelLogicTest, WritesTheCountersAndHealthToTheLogEveryFrame) {
    load("enemies.json");
    rl::LogCapture log;
    frames(2);
    // Two frames give two lines, and the first already carries the full counts, so the enemies are
    // counted before the first line is written.
    EXPECT_EQ(log.count("Enemy Terrorist 3 Vehicle 0 Sniper 1"), 2);
    EXPECT_EQ(log.count("100   False"), 2);
    LevelLogic::playerHealth = 37.5f;
    log.clear();
    frames(1);
    EXPECT_EQ(log.count("37.5   False"), 1);
    // The line is written before the loss test of its frame: the frame that loses says False.
    LevelLogic::playerHealth = 0;
    log.clear();
    frames(1);
    EXPECT_EQ(log.count("0   False"), 1);
    log.clear();
    frames(1);
    // The flag set by the losing frame shows up in the line of the frame after it.
    EXPECT_EQ(log.count("0   True"), 1);
}

TEST_F(LevelLogicTest, PauseSwitchesTheCanvasesOffAndShowsThePausePanelResumeRestoresThem) {
    load("enemies.json");
    frames(1);
    rl::LogCapture log;
    // The flag and the call are separate steps: the test sets the flag itself, then runs the logic
    // that switches the display.
    LevelLogic::gamePaused = true;
    LevelLogic::GamePausedLogic();
    auto* overlay = engine().scene().find("Interface/GUIelements");
    auto* play = engine().scene().find("Interface/GamePlayUI");
    ASSERT_TRUE(overlay && play);
    EXPECT_EQ(log.count("Game Paused"), 1);
    EXPECT_FALSE(overlay->getComponent<rl::Canvas>()->enabled());
    EXPECT_FALSE(play->getComponent<rl::Canvas>()->enabled());
    EXPECT_TRUE(overlay->activeInHierarchy());  // the overlay itself stays active
    EXPECT_TRUE(shown("Interface/GamePauseUI"));
    frames(30);  // the clock runs on while paused
    // One frame before the pause and 30 during it make 31.
    EXPECT_NEAR(engine().clock().time(), 31.0f / 60, 1e-4);

    LevelLogic::gamePaused = false;
    LevelLogic::GameResumeLogic();
    EXPECT_TRUE(overlay->getComponent<rl::Canvas>()->enabled());
    EXPECT_TRUE(play->getComponent<rl::Canvas>()->enabled());
    EXPECT_FALSE(shown("Interface/GamePauseUI"));
}

TEST_F(LevelLogicTest, AMissingPanelEndsTheStepWithOneLineAndTheGameGoesOn) {
    load("no_panels.json");
    rl::LogCapture log(rl::LogLevel::Error);
    seconds(3);  // completion steps run and fault on the unset next-level panel
    LevelLogic::playerHealth = 0;
    seconds(1);  // the loss step faults every frame on the unset game-over panel
    // The loss step faults in each of the 60 frames of the last second but adds only one line, so
    // with the completion's line there are two.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].text.find("LevelLogic on \"LevelHub\""), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("unset reference"), std::string::npos);
    // The fault on the missing panel comes before the flag is set, so the level never counts as
    // lost.
    EXPECT_FALSE(hub().gameOver);
    EXPECT_EQ(pref("level1:5"), 1);  // the unlock ran before the fault
}

TEST_F(LevelLogicTest, AnotherLevelsLoadReplacesTheHubReference) {
    load("hub.json");
    frames(1);
    rl::Ref<LevelLogic> first = LevelLogic::intance;
    load("enemies.json");
    frames(1);
    // The reference does not keep the old hub alive: it reads as null once the new scene has
    // replaced it.
    EXPECT_FALSE(first.get());
    EXPECT_EQ(LevelLogic::intance->currentLevel, "Level1.2");
}

using LockLevelTest = LevelFixture;

TEST_F(LockLevelTest, FirstRunLocksEveryLevelButTheFirstAndKeepsEarnedUnlocks) {
    // Stored before the component runs, to show that it writes 0 only where a key is absent: the 1
    // and the 2 both survive.
    engine().preferences().setInt("level1:3", 1);
    engine().preferences().setInt("level1:4", 2);
    auto& o = engine().scene().createObject("Progress");
    o.addComponent<LockLevel>();
    frames(1);
    for (int l = 2; l <= 12; ++l) {
        SCOPED_TRACE(l);
        const int expected = l == 3 ? 1 : l == 4 ? 2 : 0;
        EXPECT_EQ(pref("level1:" + std::to_string(l)), expected);
        EXPECT_EQ(LockLevel::isUnlocked(1, l), l == 3);  // only exactly 1 unlocks
    }
    EXPECT_FALSE(engine().preferences().hasKey("level1:1"));
    EXPECT_FALSE(engine().preferences().hasKey("level1:13"));
    // The first level is open without any stored mark, as no key is ever written for it.
    EXPECT_TRUE(LockLevel::isUnlocked(1, 1));
}

TEST_F(LevelLogicTest, GroupsHeldInReserveAreCountedWithThoseInPlayAndTheBoardListsOnlyKindsPresent) {
    LevelLogic::towerTerroristInScene = 4;  // left by an earlier level: listed here, so reset
    load("waves.json");
    frames(1);
    // Wave 1 is in play (and listed as a reserve too: counted once); waves 2 and 3 wait.
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 5);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 1);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, 0);
    frames(1);
    // The tower men's counter is zero, so the board has no line for them.
    EXPECT_EQ(engine().scene().find("Objectives/Board")->getComponent<rl::Text>()->text, "Soldiers left: 5\nVehicles left: 1");
    // The first wave falls: not complete while the reserves stand.
    LevelLogic::enemyTerroristInScene -= 2;
    seconds(3);
    EXPECT_FALSE(hub().levelComplete);
    LevelLogic::enemyTerroristInScene = 0;
    LevelLogic::enemyVehicleInScene = 0;
    frames(1);
    EXPECT_EQ(engine().scene().find("Objectives/Board")->getComponent<rl::Text>()->text, "Level complete");
    EXPECT_TRUE(hub().levelComplete);
}

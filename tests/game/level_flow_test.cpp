// Between the levels: the level select with its locks and loading screen, and the in-level
// menu's pause, resume, restart, next level and way back to the menu. On a small content folder
// of its own (tests/scenes/flow/content), where "Level1.4" is in the build order but not built.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/physics/physics.h"
#include "game/level/LevelLogic.h"
#include "flow_fixture.h"
#include "kits/advertising/advertising.h"

namespace {

// Drives the scenes by sending named messages to their objects, then reads the outcome from the
// scene, the pause flag and the advertising counter. The helpers dereference what they look up, so
// the objects they are given must exist.
class LevelFlowTest : public FlowFixture {
protected:
    void press(const char* object, const char* operation, std::string argument = {}) {
        find(object)->sendMessage(rl::Name(operation), argument.empty() ? rl::MessageArg{} : rl::MessageArg{argument});
    }
    // A cover that is hidden and one that is missing both read as not covered, because the lookup
    // returns active objects only.
    bool covered(int level) { return find("LockedLevel" + std::to_string(level)) != nullptr; }
    // Whether the vehicle's body is frozen (kinematic); found among inactive objects too.
    bool held(const std::string& vehicle) {
        rl::SceneObject* o = nullptr;
        // The scan keeps the last object of that name, and the pointer stays null if there is
        // none, so the name must belong to an object in the loaded scene that has a Rigidbody.
        engine_->scene().forEachObject([&](rl::SceneObject& each) {
            if (each.name() == vehicle) o = &each;
        });
        return o->getComponent<rl::Rigidbody>()->isKinematic;
    }
};

TEST_F(LevelFlowTest, TheLocksFollowTheStoredMarksAndALevelNotBuiltStaysCovered) {
    load("LevelScreen1");
    for (int l = 2; l <= 12; ++l) EXPECT_TRUE(covered(l)) << "first run: level " << l;

    rl::Preferences& prefs = engine_->preferences();
    // Only the value 1 for a level that can be loaded lifts a cover: 2 and 3 open, 4 stays covered
    // despite its 1, and 5 stays covered by its 0. The screen is loaded again after the marks are
    // written, so the checks see covers set up from them.
    prefs.setInt("level1:2", 1);
    prefs.setInt("level1:3", 1);
    prefs.setInt("level1:4", 1);  // unlocked, but there is no scene for it yet
    prefs.setInt("level1:5", 0);
    load("LevelScreen1");
    EXPECT_FALSE(covered(2));
    EXPECT_FALSE(covered(3));
    EXPECT_TRUE(covered(4));
    EXPECT_TRUE(covered(5));
}

TEST_F(LevelFlowTest, AChosenLevelLoadsBehindAFillingSpinningImageAndAnAdvertisementWhenOneIsReady) {
    // The pass without an advertisement comes first, since nothing here takes readiness away again
    // once it is given.
    for (const bool adReady : {false, true}) {
        SCOPED_TRACE(adReady);
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
        if (adReady) ads().makeEverythingReady();
        load("LevelScreen1");
        rl::SceneObject* picture = find("LoadingCanvas/LoadingImage");
        const rl::Canvas& canvas = *find("LoadingCanvas")->getComponent<rl::Canvas>();
        EXPECT_FALSE(canvas.enabled());

        press("Selection", "Selectlevel", "1.2");
        EXPECT_TRUE(canvas.enabled()) << "the loading screen shows at once";
        EXPECT_EQ(ads().fullScreen().has_value(), adReady);
        // Read before any frame has run: the press itself already turns the image by 45 degrees,
        // and abs accepts either direction.
        const float firstTurn = rl::toEuler(picture->localRotation()).z;
        float lastFill = picture->getComponent<rl::Image>()->fillAmount;
        EXPECT_NEAR(std::abs(firstTurn), 45, 0.01);
        int frame = 0;
        // The limit of 20 frames makes a load that never finishes fail at the scene check below
        // instead of hanging the test.
        while (scene() == "LevelScreen1" && frame++ < 20) {
            frames(1);
            // The picture belongs to the selection screen, so it must not be read once the scene
            // has switched. This also leaves lastFill at the value of the last frame before the
            // switch.
            if (scene() != "LevelScreen1") break;
            const float fill = picture->getComponent<rl::Image>()->fillAmount;
            EXPECT_GE(fill, lastFill);
            EXPECT_LE(fill, 1.0f + 1e-6f);
            lastFill = fill;
        }
        EXPECT_EQ(scene(), "Level1.2");
        EXPECT_FLOAT_EQ(lastFill, 1.0f) << "full once only the switch is left";
    }
}

TEST_F(LevelFlowTest, ALevelThatCannotLoadLeavesThePlayerOnTheSelectionScreen) {
    load("LevelScreen1");
    // The capture starts after the selection screen has loaded, so it holds only what the press
    // and the three frames write.
    rl::LogCapture log;
    press("Selection", "Selectlevel", "1.4");
    frames(3);
    EXPECT_EQ(scene(), "LevelScreen1");
    EXPECT_FALSE(find("LoadingCanvas")->getComponent<rl::Canvas>()->enabled());
    EXPECT_TRUE(log.contains("cannot load \"Level1.4\"")) << "one line says why";
}

TEST_F(LevelFlowTest, PauseHoldsTheLevelAndItsVehicleAndOnlyPauseShowsAnAdvertisement) {
    ads().makeEverythingReady();
    load("Level1.1");
    press("LevelHub", "PauseGame");
    EXPECT_TRUE(LevelLogic::gamePaused);
    EXPECT_NE(find("Interface/GamePauseUI"), nullptr);
    EXPECT_FALSE(find("GUIelements")->getComponent<rl::Canvas>()->enabled());
    EXPECT_EQ(ads().interstitialsShown(), 1);
    EXPECT_TRUE(held("Vehicle"));
    EXPECT_FALSE(held("Truck")) << "held by name, not by tag";

    frames(60 * 4);
    // The 240 frames before this let the advertisement's countdown run while the level is paused.
    // The count checked after the resume is a running total, so 1 means that only the pause added
    // to it.
    ads().close();  // the player closes the advertisement
    press("LevelHub", "ResumeGame");
    EXPECT_FALSE(LevelLogic::gamePaused);
    EXPECT_EQ(find("Interface/GamePauseUI"), nullptr);
    EXPECT_TRUE(find("GUIelements")->getComponent<rl::Canvas>()->enabled());
    EXPECT_EQ(ads().interstitialsShown(), 1) << "no advertisement on resume";
    EXPECT_FALSE(held("Vehicle"));
}

TEST_F(LevelFlowTest, ALevelWithoutAnActiveObjectNamedVehicleHoldsNoVehicle) {
    load("Level1.1");
    // The pause looks for an active object, while held() scans inactive ones too, so the body can
    // still be checked after it is hidden.
    find("Vehicle")->setActive(false);
    press("LevelHub", "PauseGame");
    EXPECT_TRUE(LevelLogic::gamePaused);
    EXPECT_FALSE(held("Vehicle"));
}

TEST_F(LevelFlowTest, RestartReloadsTheSamePlaceAtOnceAndTheMenuAndNextLevelLoadBehindTheScreen) {
    load("Level1.1");
    // This pointer is only compared after the restart, not dereferenced, since the reload replaces
    // the object it points to.
    rl::SceneObject* before = find("Sentry");
    press("LevelHub", "RestartGame");
    frames(1);
    EXPECT_EQ(scene(), "Level1.1");
    EXPECT_NE(find("Sentry"), before) << "a fresh level";
    EXPECT_FALSE(find("LoadingCanvas")->getComponent<rl::Canvas>()->enabled());

    // NextLevel takes the full scene name, whereas Selectlevel takes just the number, such as
    // "1.2".
    press("LevelHub", "NextLevel", "Level1.3");
    EXPECT_TRUE(find("LoadingCanvas")->getComponent<rl::Canvas>()->enabled());
    frames(20);
    EXPECT_EQ(scene(), "Level1.3");

    // The step before ended in Level1.3, so the level is loaded afresh to start the way back to
    // the menu from a known place.
    load("Level1.1");
    press("LevelHub", "ReturnToMenu");
    frames(20);
    EXPECT_EQ(scene(), "Menu");
}

}  // namespace

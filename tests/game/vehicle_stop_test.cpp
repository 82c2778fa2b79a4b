// The vehicle stop point and the pause's vehicle hold, on a small course
// (tests/scenes/vehicles_logic/stop_point.json): the jeep "Vehicle" (its part "LandRover_1"
// nine levels down, a wheel beside) and a second jeep "Jeep2", side by side at z = 0 with no
// gravity, a stop point's trigger across both lanes at z = 10, and the level's in-level menu
// (a sentry keeps the level from being won meanwhile).
#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "game/core/tags.h"
#include "game/level/UIGamePlay.h"
#include "game/vehicles/AIVehicleStoping.h"
#include "level_fixture.h"

namespace {

class VehicleStopTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "vehicles_logic" / "stop_point.json");
        frames(1);
    }
    rl::SceneObject& obj(const std::string& path) {
        rl::SceneObject* o = engine().scene().find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    rl::Rigidbody& body(const std::string& vehicle = "Vehicle") { return *obj(vehicle).getComponent<rl::Rigidbody>(); }
    rl::SceneObject& part(const std::string& vehicle = "Vehicle") {
        return obj(vehicle + "/Frame1/Frame2/Frame3/Frame4/Frame5/Frame6/Frame7/Frame8/LandRover_1");
    }
    UIGamePlay& menu() { return *obj("LevelHub").getComponent<UIGamePlay>(); }

    // Drives a jeep toward the stop point at 5 m/s until it is held (or 4 s pass).
    void driveIn(const std::string& vehicle = "Vehicle") {
        body(vehicle).setVelocity({0, 0, 5});
        for (int f = 0; f < 240 && !body(vehicle).isKinematic; ++f) frames(1);
    }
};

TEST_F(VehicleStopTest, OnlyThePartNamedLandRover_1StopsItsVehicleForThreeSecondsThenItDrivesOn) {
    struct Case {
        const char* partName;
        bool stops;
    };
    // The root and the wheel of the same jeep enter the volume in every case.
    const Case cases[] = {{"LandRover_1", true}, {"LandRover_2", false}, {"landrover_1", false}, {"LandRover_1(Clone)", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partName);
        TearDown();
        SetUp();
        part().setName(rl::Name(c.partName));
        driveIn();
        EXPECT_EQ(body().isKinematic, c.stops);
        if (!c.stops) {
            EXPECT_GT(obj("Vehicle").position().z, 12.0f) << "drove through";
            continue;
        }
        const float heldAt = obj("Vehicle").position().z;
        EXPECT_LT(heldAt, 10.0f);
        seconds(2.9f);
        EXPECT_TRUE(body().isKinematic);
        EXPECT_FLOAT_EQ(obj("Vehicle").position().z, heldAt) << "frozen where it stopped";
        seconds(0.2f);
        EXPECT_FALSE(body().isKinematic) << "drives on after 3 s";
        EXPECT_FALSE(body("Jeep2").isKinematic) << "the other lane's jeep never came";
    }
}

TEST_F(VehicleStopTest, AVehicleBlownUpDuringItsStopStaysFrozen) {
    driveIn();
    ASSERT_TRUE(body().isKinematic);
    seconds(1);
    obj("Vehicle").setTag(tags::Untagged);  // as the barrel's blast leaves it
    seconds(2.5f);
    EXPECT_TRUE(body().isKinematic);
}

TEST_F(VehicleStopTest, ResumingBeforeTheStopEndsReleasesAtOnceAndTheStopsEndChangesNothing) {
    driveIn();
    seconds(0.5f);
    menu().PauseGame();
    EXPECT_TRUE(body().isKinematic);
    seconds(0.5f);
    menu().ResumeGame();
    EXPECT_FALSE(body().isKinematic) << "released by the resume, not by the stop point";
    seconds(2.5f);  // past the stop's 3 s
    EXPECT_FALSE(body().isKinematic);
}

TEST_F(VehicleStopTest, PauseAndResumeAfterTheBlastMakeTheWreckDynamic) {
    driveIn();
    obj("Vehicle").setTag(tags::Untagged);
    seconds(3.5f);
    ASSERT_TRUE(body().isKinematic) << "the wreck stayed frozen";
    menu().PauseGame();
    EXPECT_TRUE(body().isKinematic);
    menu().ResumeGame();
    EXPECT_FALSE(body().isKinematic);
}

TEST_F(VehicleStopTest, TwoVehiclesStoppingInTurnAreEachReleasedThreeSecondsAfterTheirOwnEntry) {
    body().setVelocity({0, 0, 5});
    frames(60);
    driveIn("Jeep2");  // a second behind the first
    driveIn("Vehicle");
    ASSERT_TRUE(body().isKinematic);
    ASSERT_TRUE(body("Jeep2").isKinematic);
    seconds(2.2f);  // the first's 3 s are up, the second's not
    EXPECT_FALSE(body().isKinematic);
    EXPECT_TRUE(body("Jeep2").isKinematic);
    seconds(1.2f);
    EXPECT_FALSE(body("Jeep2").isKinematic);
}

TEST_F(VehicleStopTest, ALandRover_1WithoutAVehicleRootNineLevelsUpIsLeftToDriveOnWithOneLogLine) {
    struct Case {
        const char* what;
        const char* newParent;  // where "LandRover_1" is moved
    };
    const Case cases[] = {
        {"six ancestors", "Vehicle/Frame1/Frame2/Frame3/Frame4/Frame5"},
        {"the ninth ancestor has no rigid body", "Vehicle/Frame1/Frame2/Frame3/Frame4/Frame5/Frame6/Frame7/Frame8/Wheel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The wheel is the deeper place: moved under the chain's end for the second case.
        obj("Vehicle/Wheel").setParent(&obj("Vehicle/Frame1/Frame2/Frame3/Frame4/Frame5/Frame6/Frame7/Frame8"));
        part().setParent(&obj(c.newParent));
        rl::LogCapture log(rl::LogLevel::Warn);
        driveIn();
        EXPECT_FALSE(body().isKinematic);
        EXPECT_GT(obj("Vehicle").position().z, 12.0f) << "drove through";
        int lines = 0;
        for (const rl::LogLine& l : log.lines()) lines += l.text.find("VehicleTrigger") != std::string::npos;
        EXPECT_EQ(lines, 1);
        // Back through the volume: no second line.
        body().setVelocity({0, 0, -5});
        seconds(2);
        body().setVelocity({0, 0, 5});
        seconds(2);
        lines = 0;
        for (const rl::LogLine& l : log.lines()) lines += l.text.find("VehicleTrigger") != std::string::npos;
        EXPECT_EQ(lines, 1) << "logged once";
    }
}

TEST_F(VehicleStopTest, EveryEntryStopsTheVehicleAgain) {
    driveIn();
    seconds(3.2f);
    ASSERT_FALSE(body().isKinematic);
    body().setVelocity({0, 0, -5});  // back out of the volume
    seconds(2);
    driveIn();
    EXPECT_TRUE(body().isKinematic);
}

TEST_F(VehicleStopTest, TheHoldDoesNothingWhenItsVehicleOrItsLevelIsGone) {
    // The hold's vehicle removed (a wreck cleared away) while an object named "Vehicle" stays.
    obj("Vehicle").getComponent<AIVehicleStoping>()->enemyVehicle = &obj("Jeep2");
    engine().scene().destroy(obj("Jeep2"));
    frames(1);
    menu().PauseGame();
    EXPECT_FALSE(body().isKinematic);
    menu().ResumeGame();

    // A level whose "Vehicle" has no hold that started: the last level's hold went with it.
    engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "vehicles_logic" / "stop_point.json");
    obj("Vehicle").getComponent<AIVehicleStoping>()->setEnabled(false);  // before its start
    frames(1);
    menu().PauseGame();
    EXPECT_FALSE(body().isKinematic);
}

}  // namespace

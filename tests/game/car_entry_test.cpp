// Getting into the drivable jeep, driving it and getting out: a yard with the jeep, the
// player's rig beside it and a wall ahead of the car.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/input_names.h"
#include "engine/input/offered_actions.h"
#include "engine/interface/gui_text.h"
#include "engine/physics/physics.h"
#include "game/player/CarGUI.h"
#include "game/player/car_entry.h"
#include "game/player/playercontroller.h"
#include "game/vehicles/car_seat.h"
#include "game/vehicles/car_user_control.h"
#include "level_fixture.h"

namespace {

// Each test starts on foot, 2.5 m to the side of a car that has come to rest. The two pointers are
// borrowed from the loaded scene, so they are good only while that scene stays loaded.
class CarEntryTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The running test's name is part of the file name, so tests run side by side do not
        // overwrite each other's scene.
        const auto file = std::filesystem::temp_directory_path() /
                          ("ridgeline-car-entry-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".json");
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before the load below reads it. The ground box is 1 high and centred at y =
        // -0.5, which puts its top at y = 0.
        std::ofstream(file) << R"({"name": "CarYard", "objects": [
          {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
          {"name": "Wall", "position": [0, 1.5, 30], "components": [{"type": "BoxCollider", "size": [20, 3, 0.5]}]},
          {"prefab": "DriveCar", "name": "DriveCar", "position": [0, 0, 0]},
          {"prefab": "PlayerRig", "name": "PlayerRig"}]})";
        engine().loadSceneFile(file);
        std::filesystem::remove(file);
        player_ = engine().scene().find("Player");
        car_ = engine().scene().find("DriveCar");
        // A failure here ends SetUp, and gtest then skips the test body, so the tests can use both
        // pointers unchecked.
        ASSERT_TRUE(player_ && car_);
        player_->setPosition({-2.5f, 0, 0});
        frames(30);  // the car settles on its wheels
    }
    CarEntry& entry() { return *player_->getComponent<CarEntry>(); }
    // Getting in and getting out share this button. It is held for one frame and released for
    // another, so the next call counts as a new press; each call therefore takes two frames of
    // game time.
    void press() {
        engine().input().setButton(rl::inputs::Enter, true);
        frames(1);
        engine().input().setButton(rl::inputs::Enter, false);
        frames(1);
    }
    rl::SceneObject* player_ = nullptr;
    rl::SceneObject* car_ = nullptr;
};

TEST_F(CarEntryTest, GettingInIsOfferedOnlyNearTheCarWhileAlive) {
    struct Case {
        const char* what;
        rl::Vec3 at;
        float health;
        bool offered;
    };
    // The last case repeats the first one's position, so health alone accounts for the different
    // answer.
    const Case cases[] = {{"beside", {-2.5f, 0, 0}, 100, true}, {"far", {-12, 0, 0}, 100, false}, {"dead beside", {-2.5f, 0, 0}, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player_->setPosition(c.at);
        LevelLogic::playerHealth = c.health;
        frames(2);
        EXPECT_EQ(rl::OfferedActions::offered(rl::Action::Enter), c.offered);
        EXPECT_FALSE(rl::OfferedActions::offered(rl::Action::Handbrake));
    }
}

TEST_F(CarEntryTest, GettingInPutsTheBodyAndGunsAwayAndDrivingMovesTheCarTheCameraAndTheDashboard) {
    press();
    ASSERT_TRUE(entry().driving());
    EXPECT_FALSE(player_->getComponent<playercontroller>()->enabled());
    EXPECT_FALSE(player_->getComponent<rl::CharacterController>()->enabled());
    // The guns are looked for under the camera and by their bare name, and must be hidden both
    // ways.
    EXPECT_FALSE(shown("Player/Camera/Gunspring") || shown("Gunspring"));
    EXPECT_TRUE(car_->getComponent<CarUserControl>()->enabled());
    for (rl::Action a : {rl::Action::Fire, rl::Action::Aim, rl::Action::Grenade, rl::Action::Knife, rl::Action::Jump, rl::Action::Crouch})
        EXPECT_FALSE(rl::OfferedActions::offered(a)) << rl::actionLabel(a);
    EXPECT_TRUE(rl::OfferedActions::offered(rl::Action::Handbrake));
    EXPECT_TRUE(rl::OfferedActions::offered(rl::Action::Enter));

    rl::SceneObject* dashboard = engine().scene().find("Dashboard");
    ASSERT_NE(dashboard, nullptr);
    rl::GuiText* dash = dashboard->getComponent<rl::GuiText>();
    frames(1);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "10 mph" does not pass as "0 mph".
    EXPECT_EQ(dash->text.rfind("0 mph", 0), 0u) << dash->text;

    rl::SceneObject* camera = engine().scene().find("Player/Camera");
    // These are copies taken before the throttle goes down, so the distances below are measured
    // from here.
    const rl::Vec3 carFrom = car_->position(), cameraFrom = camera->position();
    engine().input().setAxis(rl::inputs::Vertical, 1);
    seconds(2);
    engine().input().setAxis(rl::inputs::Vertical, 0);
    const float moved = car_->position().z - carFrom.z;
    EXPECT_GT(moved, 2.0f);
    // The camera has to travel with the car: had it stayed behind, the difference would be the
    // whole distance driven, over 2 m.
    EXPECT_NEAR(camera->position().z - cameraFrom.z, moved, 0.5f);
    // No frame has run since the throttle was released, so the text is still that of the last
    // driven frame.
    EXPECT_NE(dash->text.rfind("0 mph", 0), 0u) << dash->text;

    // Out again: beside the car, on foot, with the guns back.
    press();
    EXPECT_FALSE(entry().driving());
    EXPECT_FALSE(car_->getComponent<CarUserControl>()->enabled());
    EXPECT_TRUE(player_->getComponent<playercontroller>()->enabled());
    EXPECT_TRUE(player_->getComponent<rl::CharacterController>()->enabled());
    EXPECT_TRUE(shown("Gunspring"));
    // Only the ground distance counts here; the height is checked on its own below. The lower
    // bound keeps the player out of the car's body, the upper one keeps the exit beside it.
    const float apart = glm::length(rl::Vec2(player_->position().x - car_->position().x, player_->position().z - car_->position().z));
    EXPECT_GT(apart, 1.2f);
    EXPECT_LT(apart, 3.5f);
    EXPECT_NEAR(player_->position().y, 0, 0.3f);
    EXPECT_FALSE(rl::OfferedActions::offered(rl::Action::Handbrake));
    EXPECT_TRUE(rl::OfferedActions::offered(rl::Action::Fire));
    EXPECT_TRUE(rl::OfferedActions::offered(rl::Action::Enter));  // and back in from there
}

// The controller is off at the wheel, yet the enemies' shots still count; a lethal one puts
// the driver out, on foot, to fall.
TEST_F(CarEntryTest, TheDriverTakesDamageAndALethalHitPutsTheDriverOut) {
    press();
    ASSERT_TRUE(entry().driving());
    auto& body = *player_->getComponent<playercontroller>();
    const float before = body.hitPoints();
    player_->sendMessage("Damage", 10.0f);
    EXPECT_FLOAT_EQ(body.hitPoints(), before - 10);
    EXPECT_FLOAT_EQ(LevelLogic::playerHealth, before - 10);
    EXPECT_TRUE(entry().driving());
    // Health is not clamped at zero: starting from 100, the first hit leaves 90 and this one 90 -
    // 100 = -10. No frame runs before the next check, so the driver must be put out during the
    // message itself.
    player_->sendMessage("Damage", before);
    EXPECT_FALSE(entry().driving());
    EXPECT_FLOAT_EQ(body.hitPoints(), -10);
    EXPECT_FALSE(car_->getComponent<CarUserControl>()->enabled());
    frames(2);
    EXPECT_FALSE(rl::OfferedActions::offered(rl::Action::Enter));
}

// The car keeps its driver's last inputs: stepping out (or pausing) with the throttle down
// must not leave it driving off on its own.
TEST_F(CarEntryTest, TheCarLeftOrPausedWithTheThrottleDownComesToRest) {
    // Leaving comes first, then pausing. The first round ends with the player back beside the car,
    // so the second can get in again.
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "paused" : "left");
        if (!entry().driving()) press();
        ASSERT_TRUE(entry().driving());
        engine().input().setAxis(rl::inputs::Vertical, 1);
        seconds(1.5f);
        // Taken while the car is still under throttle, so the 6 m allowed below covers the whole
        // braking distance.
        const float released = car_->position().z;
        // The axis stays at 1 through both ways of stopping and is cleared only after the checks;
        // clearing it earlier would hide a car that keeps its old input.
        if (pause) LevelLogic::gamePaused = true;
        else press();
        seconds(3);
        // Three seconds are given for braking; the position is then compared with the one a second
        // later, which tells a car at rest from one still creeping.
        const float z = car_->position().z;
        seconds(1);
        EXPECT_NEAR(car_->position().z, z, 0.05f);
        EXPECT_LT(z - released, 6.0f);  // braked to rest, well short of the wall
        engine().input().setAxis(rl::inputs::Vertical, 0);
        // The flag is static and outlives this round, so it is cleared before anything else runs.
        LevelLogic::gamePaused = false;
        // The comma puts both calls under the if. The car has rolled on since the player got out,
        // so the player is moved to its present place, at the same offset as in SetUp.
        if (!pause) player_->setPosition(car_->position() + rl::Vec3(-2.5f, 0, 0)), frames(2);
    }
}

TEST_F(CarEntryTest, ACarDrivenIntoAWallStopsShortOfIt) {
    press();
    ASSERT_TRUE(entry().driving());
    engine().input().setAxis(rl::inputs::Vertical, 1);
    seconds(10);
    // The wall's near face is at z = 29.75; the car's nose is 2.1 m ahead of its origin.
    EXPECT_LT(car_->position().z + 2.1f, 29.9f);
    // Rules out a pass by a car that hardly moved: it must have covered at least half the way to
    // the wall.
    EXPECT_GT(car_->position().z, 15.0f);
}

}  // namespace

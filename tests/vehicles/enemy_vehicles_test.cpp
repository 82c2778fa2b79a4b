// The enemy vehicles as the levels place them (content/prefabs/EnemyJeep.json, EnemyTank.json)
// on an oval circuit of 80 x 40 m (tests/scenes/vehicles/jeep_circuit.json, tank_circuit.json):
// they lap it on the road, stop at a stop point and drive on, and a sniper bullet into the
// barrel (the tank: its ammunition crate) leaves a wreck that stays, pause or no pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/render.h"
#include "game/core/tags.h"
#include "game/enemies/Turrets.h"
#include "game/level/LevelLogic.h"
#include "game/level/UIGamePlay.h"
#include "game/vehicles/AIVehicleStoping.h"
#include "game/vehicles/car_ai_control.h"
#include "vehicle_fixture.h"

namespace rl::test {
namespace {

constexpr float kDt = 1.0f / 60;

class EnemyVehicleTest : public VehicleFixture {
protected:
    void SetUp() override {
        LevelLogic::resetForNewRun();
        VehicleFixture::SetUp();
    }
    void TearDown() override {
        VehicleFixture::TearDown();
        LevelLogic::resetForNewRun();
    }

    SceneObject& obj(const std::string& path) {
        SceneObject* o = engine().scene().find(path);
        if (!o) throw std::runtime_error("no active object " + path);
        return *o;
    }
    // The stop point on the far straight, off unless a test wants it.
    void openStopPoint() {
        engine().scene().forEachObject([](SceneObject& o) {
            if (o.name() == "StopPoint") o.setActive(true);
        });
    }
    bool exists(const std::string& path) { return engine().scene().find(path) != nullptr; }
    Rigidbody& bodyOf(const std::string& root) { return *obj(root).getComponent<Rigidbody>(); }
    CarAIControl& aiOf(const std::string& root) { return *obj(root).getComponent<CarAIControl>(); }

    // How far the object is from the nearest point of the route, on the ground.
    float offRoute(SceneObject& o) {
        WaypointRoute& route = *obj("Circuit").getComponent<WaypointRoute>();
        Vec3 at = o.position();
        at.y = 0;
        float best = INFINITY;
        for (float d = 0; d < route.Length(); d += 0.5f) {
            Vec3 p = route.GetRoutePosition(d);
            p.y = 0;
            best = std::min(best, glm::length(p - at));
        }
        return best;
    }

    // Frames until `done` holds, at most `limit` seconds; whether it came.
    template <class Done> bool until(float limit, Done done) {
        for (float t = 0; t < limit; t += kDt) {
            if (done()) return true;
            engine().step(kDt);
        }
        return done();
    }
    void seconds(float s) {
        for (int i = 0, n = static_cast<int>(std::lround(s / kDt)); i < n; ++i) engine().step(kDt);
    }

    // A sniper bullet, as the rifle fires it, from 10 m above and 2 m beside `target`,
    // aimed at its middle.
    void snipe(const std::string& target) {
        const Vec3 at = obj(target).position();
        const Vec3 from = at + Vec3(2, 10, 0);
        engine().scene().instantiate(*engine().content().prefab("SniperBullet"), from, lookRotation(at - from));
    }
};

// At any frame rate: the car is driven at the physics steps, not the frames.
class JeepLapTest : public EnemyVehicleTest, public ::testing::WithParamInterface<int> {};

TEST_P(JeepLapTest, TheJeepLapsTheCircuitTwiceWithoutLeavingTheRoad) {
    const float dt = 1.0f / static_cast<float>(GetParam());
    load("jeep_circuit");
    SceneObject& jeep = obj("Vehicle");
    CarAIControl& ai = aiOf("Vehicle");
    float worst = 0, lowestUp = 1, peak = 0, t = 0;
    int frame = 0;
    while (ai.LapsCompleted() < 2 && t < 120) {
        engine().step(dt);
        t += dt;
        if (++frame % 10 == 0) worst = std::max(worst, offRoute(jeep));
        lowestUp = std::min(lowestUp, jeep.up().y);
        peak = std::max(peak, jeep.getComponent<vehicles::CarController>()->CurrentSpeed());
    }
    ASSERT_GE(ai.LapsCompleted(), 2) << "progress " << ai.Progress() << " m at " << str(jeep.position());
    EXPECT_LT(worst, 4.0f);
    EXPECT_GT(lowestUp, 0.9f);  // no roll-over through the bends
    std::printf("jeep at %d fps: two laps (%.0f m) in %.1f s of game time, peak %.1f m/s, at most %.2f m off the route\n",
                GetParam(), ai.Progress(), t, peak, worst);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, JeepLapTest, ::testing::Values(30, 60, 120),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// The stop point sits on the far straight: the jeep stands there 3 s and drives on.
TEST_F(EnemyVehicleTest, AStopPointHoldsTheJeepThreeSecondsAndItDrivesOn) {
    load("jeep_circuit");
    openStopPoint();
    Rigidbody& body = bodyOf("Vehicle");
    ASSERT_TRUE(until(40, [&] { return body.isKinematic; }));
    const Vec3 held = obj("Vehicle").position();
    seconds(2.8f);
    EXPECT_TRUE(body.isKinematic);
    EXPECT_LT(glm::length(obj("Vehicle").position() - held), 0.01f);
    seconds(0.4f);
    EXPECT_FALSE(body.isKinematic);
    seconds(4);
    EXPECT_GT(glm::length(obj("Vehicle").position() - held), 8.0f);
}

TEST_F(EnemyVehicleTest, ABarrelShotDuringTheStopLeavesABurningWreckThatStays) {
    load("jeep_circuit");
    ASSERT_EQ(LevelLogic::enemyVehicleInScene, 1);
    openStopPoint();
    Rigidbody& body = bodyOf("Vehicle");
    ASSERT_TRUE(until(40, [&] { return body.isKinematic; }));
    seconds(1);
    snipe("Vehicle/Barrel");
    ASSERT_TRUE(until(1, [&] { return LevelLogic::enemyVehicleInScene == 0; }));
    EXPECT_EQ(obj("Vehicle").tag(), tags::Untagged);
    EXPECT_TRUE(exists("Vehicle/Blast"));
    const Vec3 wreck = obj("Vehicle").position();
    seconds(3);  // past the stop point's 3 s: the wreck is not let go
    EXPECT_TRUE(body.isKinematic);
    EXPECT_FALSE(exists("Vehicle/Driver"));
    EXPECT_FALSE(exists("Vehicle/Rider"));
    EXPECT_FALSE(exists("Vehicle/Barrel"));
    EXPECT_EQ(obj("Vehicle/Body").getComponent<MeshRenderer>()->color, Vec4(0, 0, 0, 1));
    // The pause lets the wreck's body go (the menu's own calls: the level is over, so its
    // menu is not up); it does not drive off.
    AIVehicleStoping::StopVehicle();
    AIVehicleStoping::ResumeVehicle();
    EXPECT_FALSE(body.isKinematic);
    seconds(5);
    EXPECT_LT(glm::length(obj("Vehicle").position() - wreck), 0.5f);
}

TEST_F(EnemyVehicleTest, PausingTheLevelHoldsTheJeepAndResumingLetsItDriveOn) {
    load("jeep_circuit");
    seconds(6);
    Rigidbody& body = bodyOf("Vehicle");
    UIGamePlay& menu = *obj("Interface").getComponent<UIGamePlay>();
    menu.PauseGame();
    EXPECT_TRUE(LevelLogic::gamePaused);
    EXPECT_TRUE(body.isKinematic);
    const Vec3 held = obj("Vehicle").position();
    const float progress = aiOf("Vehicle").Progress();
    seconds(2);
    EXPECT_LT(glm::length(obj("Vehicle").position() - held), 0.01f);
    menu.ResumeGame();
    EXPECT_FALSE(body.isKinematic);
    seconds(4);
    EXPECT_GT(aiOf("Vehicle").Progress() - progress, 8.0f);
}

TEST_F(EnemyVehicleTest, TheTankDrivesItsCircuitSlowlyAndAParkedOneStands) {
    load("tank_circuit");
    SceneObject& tank = obj("Tank");
    const Vec3 parked = obj("Parked").position();
    const Quat turretAtStart = obj("Tank/Model/Tank/Turret").localRotation();
    float worst = 0, peak = 0;
    int frame = 0;
    const bool lapped = until(150, [&] {
        if (++frame % 10 == 0) worst = std::max(worst, offRoute(tank));
        peak = std::max(peak, tank.getComponent<vehicles::CarController>()->CurrentSpeed());
        return aiOf("Tank").LapsCompleted() >= 1;
    });
    ASSERT_TRUE(lapped) << "progress " << aiOf("Tank").Progress() << " m at " << str(tank.position());
    EXPECT_LT(worst, 4.0f);
    EXPECT_LT(peak, 5.0f);  // a tank's pace, not a jeep's
    EXPECT_GT(tank.up().y, 0.9f);
    EXPECT_LT(glm::length(obj("Parked").position() - parked), 0.3f);
    // Its turret turns on the moving hull.
    EXPECT_LT(std::abs(glm::dot(obj("Tank/Model/Tank/Turret").localRotation(), turretAtStart)), 0.999f);
    std::printf("tank: one lap in %d frames, peak %.1f m/s, at most %.2f m off the route\n", frame, peak, worst);
}

// No rocket yet: the ammunition crate on the engine deck is the tank's weak point.
TEST_F(EnemyVehicleTest, ASniperBulletIntoTheAmmunitionCrateWrecksTheTank) {
    load("tank_circuit");
    LevelLogic::enemyVehicleInScene = 2;
    seconds(2);
    snipe("Tank/AmmoCrate");
    ASSERT_TRUE(until(1, [&] { return LevelLogic::enemyVehicleInScene == 1; }));
    const Vec3 wreck = obj("Tank").position();
    seconds(3);
    EXPECT_EQ(obj("Tank").tag(), tags::Untagged);
    EXPECT_TRUE(bodyOf("Tank").isKinematic);
    EXPECT_FALSE(exists("Tank/Commander"));
    EXPECT_LT(glm::length(obj("Tank").position() - wreck), 0.01f);
    EXPECT_EQ(obj("Parked").tag(), tags::Vehicle);  // its own crate only
}

}  // namespace
}  // namespace rl::test

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/sound/audio.h"
#include "game/enemies/Turrets.h"
#include "game/level/LevelLogic.h"

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";
constexpr float kFrame = 1.0f / 60;

// A tank turned 30 degrees with its turret and rest point, a car turned 90 degrees with its
// gun and rest point, and the player's rig with the aim point "Target" 8 above the player.
class TurretTest : public ::testing::Test {
protected:
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
        engine_->loadSceneFile(kEnemyScenes / "turrets_yard.json");
    }
    void TearDown() override {
        engine_.reset();
        LevelLogic::resetForNewRun();
    }

    rl::SceneObject& obj(const char* path) {
        rl::SceneObject* o = engine_->scene().find(path);
        if (!o) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
    rl::SceneObject& turret() { return obj("Tank/Turret"); }
    rl::SceneObject& gun() { return obj("Car/Gun"); }
    TankTurret& tank() { return *turret().getComponent<TankTurret>(); }
    VehicleTurretRotate& vehicle() { return *gun().getComponent<VehicleTurretRotate>(); }
    rl::Vec3 target() { return obj("PlayerRig/Target").position(); }

    // Runs until game time `t`.
    void runTo(float t) {
        while (engine_->clock().time() < t - 1e-4f) engine_->step(kFrame);
    }
    int shots() { return gun().getComponent<rl::AudioSource>()->oneShotsPlaying(); }
    rl::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<rl::Engine> engine_;
};

// The world heading of an object's forward axis, in degrees.
float heading(const rl::SceneObject& o) { return rl::toEuler(o.rotation()).y; }
float headingToward(rl::Vec3 from, rl::Vec3 to) { return rl::toEuler(rl::lookRotation(to - from)).y; }
float offBy(float a, float b) { return std::fabs(rl::deltaAngle(a, b)); }

// --- the tank turret ---

TEST_F(TurretTest, TheTankAimsTwoSecondsThenRestsTwoAndAHalfAndAimsOneAndAHalfEveryFour) {
    struct Check {
        float time;
        bool resting;
    };
    // The start step runs at 1/60 s; each cycle start rests at once.
    for (const Check& c : std::vector<Check>{{1.0f, false},
                                             {2.0f, false},
                                             {2.1f, true},
                                             {4.5f, true},
                                             {4.6f, false},
                                             {6.0f, false},
                                             {6.1f, true},
                                             {8.5f, true},
                                             {8.6f, false},
                                             {10.0f, false},
                                             {10.1f, true}}) {
        runTo(c.time);
        EXPECT_EQ(tank().resting(), c.resting) << "at " << c.time;
    }
}

TEST_F(TurretTest, TheTankSwingsItsHeadingToTheAimPointAndBackToTheRestPoint) {
    const float aim = headingToward(turret().position(), target());
    runTo(2.0f);
    EXPECT_LT(offBy(heading(turret()), aim), 8.0f);  // 2 s at 1.5 x frame time
    runTo(4.5f);
    EXPECT_LT(offBy(heading(turret()), 30), 1.0f);  // the rest point straight ahead of the tank
    runTo(6.0f);
    EXPECT_LT(offBy(heading(turret()), aim), 15.0f);
    EXPECT_GT(offBy(heading(turret()), aim), 3.0f);  // 1.5 s of aim is not quite there
}

TEST_F(TurretTest, TheTankNeverTiltsTowardAnAimPointAboveIt) {
    for (float t = 0.2f; t < 6; t += 0.2f) {
        runTo(t);
        EXPECT_LT(rl::angleBetween(turret().up(), rl::kUp), 0.05f) << "at " << t;
    }
}

TEST_F(TurretTest, TheAimPointIsFoundByNameNotByTag) {
    obj("PlayerRig/Target").setName(rl::Name("AimPoint"));  // still tagged "Target"
    rl::LogCapture log(rl::LogLevel::Error);
    runTo(2.0f);
    EXPECT_LT(offBy(heading(turret()), 30), 0.01f);  // never aimed
    EXPECT_FALSE(log.lines().empty());
    runTo(2.5f);
    EXPECT_TRUE(tank().resting());  // the timetable goes on
}

TEST_F(TurretTest, BothTimetablesFollowTheGameClockAndIgnoreThePause) {
    LevelLogic::gamePaused = true;  // not theirs to read
    runTo(1.0f);
    EXPECT_FALSE(tank().resting());
    EXPECT_TRUE(vehicle().resting());
    // With the clock standing still nothing starts and nothing scheduled comes due.
    engine().clock().setTimeScale(0);
    for (int k = 0; k < 600; ++k) engine().step(kFrame);
    EXPECT_FALSE(tank().resting());
    EXPECT_TRUE(vehicle().resting());
    engine().clock().setTimeScale(1);
    runTo(3.2f);
    EXPECT_TRUE(tank().resting());
    EXPECT_FALSE(vehicle().resting());
}

// --- the vehicle turret ---

TEST_F(TurretTest, TheVehicleTurretRestsThreeSecondsThenFiresFiveEveryEight) {
    std::vector<std::pair<float, int>> shotsAt;
    while (engine().clock().time() < 17) {
        const int before = shots();
        engine().step(kFrame);
        shotsAt.emplace_back(engine().clock().time(), shots() - before);
    }
    auto count = [&](float from, float to) {
        int n = 0;
        for (auto [t, s] : shotsAt)
            if (t >= from && t < to) n += s;
        return n;
    };
    // The first cycle starts on the first frame; each start rests at once, with no shot.
    EXPECT_EQ(count(0, 3.0f), 0);
    EXPECT_EQ(count(8.03f, 11.0f), 0);
    for (float from : {3.0f, 11.0f}) {
        SCOPED_TRACE(from);
        EXPECT_GE(count(from, from + 5.05f), 33);  // one every 2/15 s
        EXPECT_LE(count(from, from + 5.05f), 38);
    }
    EXPECT_TRUE(vehicle().resting());  // 17 s: the third cycle's rest
}

TEST_F(TurretTest, TheVehicleTurretAimsAtTheTargetWhereverItSitsInTheHierarchy) {
    // The aim point hangs under the player's rig, the gun under a car turned 90 degrees.
    runTo(7.9f);
    EXPECT_LT(rl::angleBetween(gun().forward(), target() - gun().position()), 2.0f);
    runTo(10.9f);
    // Rest: back to the rest point ahead of the car, level.
    EXPECT_LT(rl::angleBetween(gun().forward(), obj("Car").forward()), 1.0f);
    EXPECT_NEAR(gun().forward().y, 0, 0.02f);
}

TEST_F(TurretTest, TheVehicleTurretRestsAtTheRestPointWhereverItIs) {
    // A rest point off to the car's right and above: the gun turns its heading toward it
    // and stays level.
    obj("Car/GunRest").setLocalPosition({10, 6, 0});
    runTo(2.9f);
    EXPECT_LT(rl::angleBetween(gun().forward(), rl::kBack), 1.0f);  // the car's right is world -Z
}

TEST_F(TurretTest, AVehicleTurretWithoutItsAudioSourceStillSwings) {
    engine().scene().destroy(*gun().getComponent<rl::AudioSource>());
    rl::LogCapture log(rl::LogLevel::Error);
    runTo(7.9f);
    EXPECT_LT(rl::angleBetween(gun().forward(), target() - gun().position()), 2.0f);
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace

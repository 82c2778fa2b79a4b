// The sniper bullet's flight: straight at its speed, bent by drop and wind, and what it
// strikes on the way (nearest first, each collider once, on through or stopped).
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "kits/sniper/bullet_manager.h"
#include "kits/sniper/environment.h"
#include "sniper_fixture.h"

namespace {

using FlightTest = SniperFixture;

// The lane: paper at z 10.45 and 20.45 (front faces), a concrete wall from 30.5, paper beyond.
TEST_F(FlightTest, AStraightShotStrikesWhatIsAheadInTheFrameItGetsThere) {
    struct Case {
        float speed;
        int frame;  // of the first strike, counted from the launch frame (1)
    };
    for (const Case c : {Case{60, 11}, Case{600, 2}, Case{6000, 1}}) {
        SCOPED_TRACE(::testing::Message() << "speed " << c.speed);
        restart();
        load("lane.json");
        fire("Bullet", rl::kZero3, rl::kForward, c.speed);
        const std::int64_t before = frameNow();
        frames(c.frame);
        ASSERT_FALSE(StrikeLog::notes.empty());
        const StrikeNote& first = StrikeLog::notes.front();
        EXPECT_EQ(first.struck, "Paper1");
        EXPECT_EQ(first.frame, before + c.frame);
        // The bullet strikes from the hit point itself.
        EXPECT_NEAR(first.bulletAt.z, 10.45f, 1e-3f);
        EXPECT_NEAR(first.bulletAt.x, 0, 1e-5f);
        EXPECT_NEAR(first.bulletAt.y, 0, 1e-5f);
    }
}

TEST_F(FlightTest, StrikesNearestFirstGoesOnThroughAndStopsAtTheFirstSolidSurface) {
    for (const float speed : {60.0f, 600.0f, 6000.0f}) {
        SCOPED_TRACE(::testing::Message() << "speed " << speed);
        restart();
        load("lane.json");
        rl::Ref<SniperBullet> bullet = fire("Bullet", rl::kZero3, rl::kForward, speed);
        frames(1);
        while (bullet && StrikeLog::notes.size() < 3) frames(1);
        EXPECT_EQ(StrikeLog::struckBy("Bullet(Clone)"), (std::vector<std::string>{"Paper1", "Paper2", "Wall"}));
        // Stopped at the wall's face, and gone by the end of that frame.
        EXPECT_FALSE(bullet) << "the bullet outlived the frame in which it stopped";
        EXPECT_NEAR(StrikeLog::notes.back().bulletAt.z, 30.5f, 1e-3f);
        frames(60);
        EXPECT_EQ(StrikeLog::notes.size(), 3u);
    }
}

TEST_F(FlightTest, EachColliderIsStruckOnceThoughTheFlightCrossesItOverSeveralFrames) {
    // One mesh with a front face at z 10.5 and a back face at 15.5: a mesh has no inside, so
    // the flight meets both faces, five frames apart.
    load("thick.json");
    fire("Bullet", rl::kZero3, rl::kForward, 60);
    const std::int64_t before = frameNow();
    seconds(1);
    ASSERT_EQ(StrikeLog::struckBy("Bullet(Clone)"), (std::vector<std::string>{"Screen", "Wall"}));
    EXPECT_EQ(StrikeLog::notes[0].frame, before + 11);
}

TEST_F(FlightTest, ABulletNeverStrikesItsOwnCollider) {
    // Its sphere sits 2 units ahead of it, across every 10-unit segment it flies.
    load("lane.json");
    fire("SolidBullet", rl::kZero3, rl::kForward, 600);
    seconds(1);
    EXPECT_EQ(StrikeLog::struckBy("SolidBullet(Clone)"), (std::vector<std::string>{"Paper1", "Paper2", "Wall"}));
}

TEST_F(FlightTest, WithoutAHandlerTheBulletImpactsTheFirstColliderAndStops) {
    load("lane.json");
    rl::Ref<SniperBullet> bullet = fire("PlainBullet", rl::kZero3, rl::kForward, 600);
    frames(2);
    EXPECT_FALSE(bullet);
    rl::SceneObject& mark = obj("Mark(Clone)");
    EXPECT_TRUE(rl::approxEqual(mark.position(), rl::Vec3(0, 0, 10.45f), 1e-3f));
    // Turned to the surface it marks: the paper's front faces the shooter.
    EXPECT_TRUE(rl::approxEqual(mark.forward(), rl::kBack, 1e-4f));
    seconds(1.9f);
    EXPECT_NE(engine().scene().find("Mark(Clone)"), nullptr);
    seconds(0.2f);
    EXPECT_EQ(engine().scene().find("Mark(Clone)"), nullptr) << "removed after impactLifeTime";
}

TEST_F(FlightTest, FlownItsMaxDistanceTheBulletIsSpentAndStrikesNothingBeyond) {
    struct Case {
        float maxDistance;
        std::vector<std::string> struck;
    };
    const std::vector<Case> cases = {
        // The last frame's segment is cut where the distance runs out.
        {10.4f, {}},
        {20.4f, {"Paper1"}},
        {20.5f, {"Paper1", "Paper2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "maxDistance " << c.maxDistance);
        restart();
        load("lane.json");
        SniperBullet& fired = fire("Bullet", rl::kZero3, rl::kForward, 600);
        fired.maxDistance = c.maxDistance;
        rl::Ref<SniperBullet> bullet = fired;
        const int flightFrames = static_cast<int>(std::ceil(c.maxDistance / 10));
        frames(flightFrames - 1);
        ASSERT_TRUE(bullet);
        EXPECT_FALSE(bullet->spent());
        frames(1);
        EXPECT_FALSE(bullet);
        frames(30);
        EXPECT_EQ(StrikeLog::struckBy("Bullet(Clone)"), c.struck);
    }
}

TEST_F(FlightTest, DropAndWindBendTheFlightAsTheClosedFormSays) {
    struct Case {
        float gravityScale;
        rl::Vec3 wind;
        float windResponse;
        rl::Vec3 along;
    };
    const std::vector<Case> cases = {
        {1, rl::kZero3, 0.5f, rl::kForward},                           // drop only
        {0, {5, 0, 0}, 0.5f, rl::kForward},                            // a cross wind only
        {2, {3, 0, -2}, 2, glm::normalize(rl::Vec3(1, 0.2f, 1))},      // both, aimed up and aside
        {1, {4, 0, 0}, 0, rl::kForward},                               // the wind has no hold on it
        {0, rl::kZero3, 0.5f, rl::kRight},                             // neither: it keeps its speed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gravityScale " << c.gravityScale << " wind " << c.wind.x << ","
                                          << c.wind.y << "," << c.wind.z << " response " << c.windResponse);
        restart();
        load("open.json");
        obj("Wind").getComponent<AS_Environment>()->WindSpeed = c.wind;
        const rl::Vec3 start(1, 2, 3);
        SniperBullet& bullet = fire("Bullet", start, c.along, 100);
        bullet.gravityScale = c.gravityScale;
        bullet.windResponse = c.windResponse;
        EXPECT_EQ(bullet.wind, c.wind) << "copied from the level when the bullet is made";
        obj("Wind").getComponent<AS_Environment>()->WindSpeed = {50, 50, 50};  // later changes do not reach it

        const int n = 90;
        frames(n);
        const float t = n * kFrame;
        const float k = c.windResponse;
        const rl::Vec3 g = rl::Physics::gravity() * c.gravityScale;
        const rl::Vec3 v0 = c.along * 100.0f;
        const rl::Vec3 drift = k > 0 ? c.wind * (t - (1 - std::exp(-k * t)) / k) : rl::kZero3;
        const rl::Vec3 driftVelocity = k > 0 ? c.wind * (1 - std::exp(-k * t)) : rl::kZero3;
        const rl::Vec3 expected = start + v0 * t + 0.5f * g * t * t + drift;
        const rl::Vec3 at = bullet.object().position();
        EXPECT_NEAR(glm::length(at - expected), 0, 2e-3f)
            << "at " << at.x << "," << at.y << "," << at.z << " expected " << expected.x << "," << expected.y << "," << expected.z;
        EXPECT_NEAR(glm::length(bullet.velocity() - (v0 + g * t + driftVelocity)), 0, 1e-3f);
        EXPECT_TRUE(rl::approxEqual(bullet.object().forward(), glm::normalize(bullet.velocity()), 1e-4f))
            << "the bullet points along its flight";
    }
}

TEST_F(FlightTest, TheWindComesFromTheLevelsOwnManagerWhenItPlacesOne) {
    struct Case {
        const char* scene;
        rl::Vec3 wind;
    };
    // open: one calm environment, no manager (one is made); placed: the manager names a gale.
    for (const Case c : {Case{"open.json", rl::kZero3}, Case{"placed.json", {5, 0, 0}}}) {
        SCOPED_TRACE(c.scene);
        restart();
        load(c.scene);
        EXPECT_EQ(fire("Bullet").wind, c.wind);
        EXPECT_EQ(fire("Bullet").wind, c.wind);
        int managers = 0;
        engine().scene().forEachObject([&](rl::SceneObject& o) { managers += o.getComponent<BulletManager>() ? 1 : 0; });
        EXPECT_EQ(managers, 1);
    }
}

TEST_F(FlightTest, ABulletRemovedMidFlightSimplyStops) {
    load("lane.json");
    rl::LogCapture errors(rl::LogLevel::Error);
    rl::Ref<SniperBullet> bullet = fire("Bullet", rl::kZero3, rl::kForward, 60);
    engine().scene().destroy(bullet->object(), 0.1f);  // as the rifle's lifetime does
    seconds(1);
    EXPECT_FALSE(bullet);
    EXPECT_TRUE(StrikeLog::notes.empty());
    EXPECT_TRUE(errors.lines().empty());
}

}  // namespace

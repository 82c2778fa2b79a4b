/*
 * Steps a real engine at 60 frames a second over a flat field and checks how an Enemy picks goals,
 * runs or turns toward them, falls and finds the ground, and how collider bounds follow a pose.
 * The fixture loads the scene and seeds the random numbers before each test; the tests then set
 * the mover's fields, step some frames and read back its state and position. Tests that need a
 * fresh figure for each case call TearDown and SetUp themselves, which ends every reference taken
 * before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "game/enemies/Enemy.h"
#include "game/level/LevelLogic.h"

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";
constexpr float kFrame = 1.0f / 60;

// A flat field 240 across (top at y = 0), a ledge whose top is at y = 10 over (60, 60), and
// one figure on a character controller standing at the origin.
class GroundEnemyTest : public ::testing::Test {
protected:
    // The level state and the random numbers are static and outlive an engine, so both are set
    // back before the scene loads; otherwise a test's outcome would depend on which tests ran
    // before it.
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        rl::Random::seed(3);
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
        engine_->loadSceneFile(kEnemyScenes / "mover_field.json");
    }
    void TearDown() override { engine_.reset(); }

    // Found anew at each call, so that after a TearDown and SetUp the helpers reach the new
    // scene's figure and not the destroyed one.
    rl::SceneObject& figure() { return *engine_->scene().find("Figure"); }
    Enemy& mover() { return *figure().getComponent<Enemy>(); }
    void frames(int n) {
        for (int k = 0; k < n; ++k) engine_->step(kFrame);
    }
    // The added half rounds to the nearest frame; a product a hair under a whole number would
    // otherwise lose one.
    void seconds(float s) { frames(static_cast<int>(s * 60 + 0.5f)); }
    // Frames until the figure's feet are within `height` of y = `floor` (at most `limit`).
    int framesToFall(float floor, float height = 0.15f, int limit = 600) {
        // Counts from 1 because the check follows the step: the result times kFrame is the game
        // time that has passed.
        for (int k = 1; k <= limit; ++k) {
            engine_->step(kFrame);
            if (figure().position().y < floor + height) return k;
        }
        // Never came down; callers assert a count above 0, so this fails their test.
        return -1;
    }
    rl::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<rl::Engine> engine_;
};

TEST_F(GroundEnemyTest, GoalsFillTheSquareAroundTheWorldOriginAtTheFiguresHeight) {
    for (float half : {200.0f, 5.0f}) {
        SCOPED_TRACE(half);
        TearDown();
        SetUp();
        mover().PatolDistance = half;
        // Equal bounds fix the delay at 0.05 s, three or four frames, so 600 frames hold at least
        // 150 decisions, enough for the 100 different goals asked for below.
        mover().AiDelayMin = mover().AiDelayMax = 0.05f;
        std::set<std::pair<float, float>> goals;
        float widest = 0;
        for (int k = 0; k < 600; ++k) {
            frames(1);
            const rl::Vec3 g = mover().targetPosition;
            EXPECT_LE(std::fabs(g.x), half);
            EXPECT_LE(std::fabs(g.z), half);
            EXPECT_FLOAT_EQ(g.y, figure().position().y);
            goals.insert({g.x, g.z});
            widest = std::max({widest, std::fabs(g.x), std::fabs(g.z)});
        }
        EXPECT_GT(goals.size(), 100u);  // a fresh goal at each decision
        // With so many draws on two axes, a goal in the outer tenth is all but certain; goals
        // drawn from a smaller square would pass the upper limits above but fail here.
        EXPECT_GT(widest, 0.9f * half);
    }
}

TEST_F(GroundEnemyTest, AFigureOutsideTheSquareOnlyEverHeadsIntoIt) {
    figure().setPosition({100, 0.05f, 0});
    // No goal has an x above 50, so beyond the square each run lowers x and each stand leaves it
    // alone. The check in the loop allows only a thousandth of drift outward.
    mover().PatolDistance = 50;
    mover().AiDelayMin = 0.3f;
    mover().AiDelayMax = 0.8f;
    float x = figure().position().x;
    for (int k = 0; k < 60 * 20; ++k) {
        frames(1);
        EXPECT_LE(figure().position().x, x + 1e-3f) << "frame " << k;
        x = figure().position().x;
    }
    // A figure that never moved would pass every check in the loop, so the distance covered is
    // checked too.
    EXPECT_LT(x, 100 - 5.0f);  // it did run, inward
}

TEST_F(GroundEnemyTest, RunsTowardTheGoalOrStandsAndTurnsToItAtEvenOdds) {
    std::set<int> seen;
    // At even odds, twelve single decisions all agree once in 2048 times, and with fixed seeds the
    // outcome is the same on every run.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        TearDown();
        SetUp();
        // Must follow SetUp, which seeds with 3; in the other order all twelve passes would make
        // the same decision.
        rl::Random::seed(seed);
        figure().setPosition({100, 0.05f, 0});  // every goal is far away
        mover().PatolDistance = 30;
        mover().AiDelayMin = mover().AiDelayMax = 100;  // one decision, on the first frame
        seconds(0.5f);  // settle on the ground
        const int decision = mover().decision();
        seen.insert(decision);
        const rl::Vec3 goal = mover().targetPosition;
        const rl::Vec3 from = figure().position();
        seconds(2);
        const rl::Vec3 at = figure().position();
        // Taken from where the figure ends up, since a runner's bearing to its goal is measured
        // from its present place.
        const rl::Vec3 toGoal = goal - at;
        EXPECT_LT(rl::angleBetween(figure().forward(), rl::Vec3(toGoal.x, 0, toGoal.z)), 2.0f);  // turned to it
        auto& clips = *figure().getComponent<rl::ClipAnimation>();
        if (decision == 0) {
            // Two seconds at about 3 a second close some 6 units, so 4 leaves slack.
            EXPECT_GT(rl::distance(from, goal) - rl::distance(at, goal), 4.0f);  // about 3 a second
            EXPECT_TRUE(clips.isPlaying(rl::Name("Run")));
        } else {
            EXPECT_LT(std::hypot(at.x - from.x, at.z - from.z), 0.01f);
            EXPECT_TRUE(clips.isPlaying(rl::Name("Idle")));
            EXPECT_FALSE(clips.isPlaying(rl::Name("Run")));
        }
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(GroundEnemyTest, FallsUnderGravityScaledByGravityMultAndBySpeed) {
    // The fall speed grows by 90 x GravityMult a second and moves at Speed times it: 20 units
    // take about sqrt(20 / (45 x GravityMult x Speed)) seconds.
    struct Case {
        float speed, gravityMult;
    };
    for (const Case& c : std::vector<Case>{{1, 1}, {3, 1}, {6, 1}, {3, 2}}) {
        SCOPED_TRACE(::testing::Message() << "Speed " << c.speed << ", GravityMult " << c.gravityMult);
        TearDown();
        SetUp();
        figure().setPosition({0, 20, 0});
        mover().Speed = c.speed;
        mover().GravityMult = c.gravityMult;
        const int n = framesToFall(0);
        ASSERT_GT(n, 0);
        // Speed 3 with GravityMult 1 gives sqrt(20 / 135) = 0.385 s, about 23 frames. The
        // tolerance is three frames, which takes in the whole-frame count and the stop 0.15 above
        // the ground.
        EXPECT_NEAR(n * kFrame, std::sqrt(20 / (45 * c.gravityMult * c.speed)), 0.05f);
    }
}

TEST_F(GroundEnemyTest, AFigureThatLandedKeepsItsFallSpeedAndDropsAtItOffTheNextLedge) {
    figure().setPosition({60, 30, 60});  // 20 above the ledge
    ASSERT_GT(framesToFall(10), 0);
    seconds(0.5f);
    EXPECT_TRUE(mover().GroundChecking());
    EXPECT_LT(mover().fallSpeed(), -20.0f);  // kept on landing
    const float y = figure().position().y;
    engine().scene().destroy(*engine().scene().find("Ledge"));
    frames(6);
    // Six frames are a tenth of a second. At a kept fall speed above 20, even with Speed at 1 and
    // one frame lost before the ledge goes, that is over 1.6 units.
    EXPECT_GT(y - figure().position().y, 1.0f);  // at that speed at once
}

TEST_F(GroundEnemyTest, TheGroundProbeReachesDistanceToGroundPlusATenthBelowTheColliderCentre) {
    struct Case {
        float centreHeight, distanceToGround;
        bool collider, grounded;
    };
    // The reach is DistanceToGround + 0.1: 0.1 gives 0.2, which covers a centre at 0.15 but not at
    // 0.3, while 0.5 gives 0.6 and covers 0.3. The last row repeats the first without a collider,
    // and so without a centre to probe from.
    for (const Case& c : std::vector<Case>{{0.15f, 0.1f, true, true},
                                           {0.3f, 0.1f, true, false},
                                           {0.3f, 0.5f, true, true},
                                           {0.15f, 0.1f, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.centreHeight << " / " << c.distanceToGround << (c.collider ? "" : ", no collider"));
        rl::SceneObject& probe = engine().scene().createObject("Probe");
        probe.setPosition({50, c.centreHeight, 50});
        if (c.collider) probe.addComponent<rl::BoxCollider>().size = rl::Vec3(0.2f);
        Enemy& e = probe.addComponent<Enemy>();
        e.DistanceToGround = c.distanceToGround;
        // Asked before any step, so the answer comes from the probe alone at exactly the height
        // set above.
        EXPECT_EQ(e.GroundChecking(), c.grounded);
        engine().scene().destroy(probe);
        // Destruction waits for a frame, so this clears the old box away before the next probe is
        // made.
        frames(1);
    }
}

TEST_F(GroundEnemyTest, ATallControllerIsGroundedOnlyByItsOwnFlag) {
    // The capsule's centre is 1 above its feet, beyond the probe's 0.2: standing on the field
    // before it has moved, it is not yet grounded.
    EXPECT_FALSE(mover().GroundChecking());
    seconds(0.5f);
    EXPECT_TRUE(mover().GroundChecking());
}

TEST_F(GroundEnemyTest, WithoutACharacterControllerItTurnsButNeitherMovesNorStops) {
    engine().scene().destroy(*figure().getComponent<rl::CharacterController>());
    mover().PatolDistance = 30;
    frames(1);  // the controller goes at the end of this frame
    // Opened only once the controller is gone, so the lines found at the end were logged while the
    // figure had to do without it.
    rl::LogCapture log(rl::LogLevel::Error);
    const rl::Quat before = figure().rotation();
    const rl::Vec3 at = figure().position();
    seconds(2);
    EXPECT_GT(rl::angle(before, figure().rotation()), 1.0f);
    EXPECT_LT(rl::distance(at, figure().position()), 1e-4f);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(GroundEnemyTest, ColliderBoundsFollowTheShapeThePoseAndTheScale) {
    // The pose and scale go in, the world box comes out; extents are half sizes, as the check
    // against 2 * extents shows.
    struct Case {
        const char* what;
        std::function<rl::Collider&(rl::SceneObject&)> make;
        rl::Vec3 position, eulerDegrees, scale;
        rl::Vec3 center, extents;
    };
    const std::vector<Case> cases = {
        {"box turned a quarter", [](rl::SceneObject& o) -> rl::Collider& {
             // Half sizes 1, 0.5 and 2; a quarter turn about Y swaps those along x and z.
             auto& b = o.addComponent<rl::BoxCollider>();
             b.size = {2, 1, 4};
             return b;
         }, {1, 2, 3}, {0, 90, 0}, {1, 1, 1}, {1, 2, 3}, {2, 0.5f, 1}},
        {"box with an offset centre, scaled", [](rl::SceneObject& o) -> rl::Collider& {
             // The size stays at its default of 1, so the scale halves to 1, 1.5 and 2. The offset
             // is scaled as well: 1 x 3 = 3.
             auto& b = o.addComponent<rl::BoxCollider>();
             b.center = {0, 1, 0};
             return b;
         }, {0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {0, 3, 0}, {1, 1.5f, 2}},
        {"sphere scaled by its largest axis", [](rl::SceneObject& o) -> rl::Collider& {
             // A sphere stays a sphere: the largest scale, 3, makes the radius 1.5 on every axis.
             auto& s = o.addComponent<rl::SphereCollider>();
             s.radius = 0.5f;
             return s;
         }, {5, 0, 0}, {0, 0, 0}, {1, 3, 2}, {5, 0, 0}, {1.5f, 1.5f, 1.5f}},
        {"capsule along X", [](rl::SceneObject& o) -> rl::Collider& {
             // The height includes the round caps, so half of 3 is the whole reach along X and the
             // radius is the reach across.
             auto& c = o.addComponent<rl::CapsuleCollider>();
             c.direction = 0;
             c.radius = 0.5f;
             c.height = 3;
             return c;
         }, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1.5f, 0.5f, 0.5f}},
        {"capsule laid down by its object", [](rl::SceneObject& o) -> rl::Collider& {
             // Upright by default; 90 degrees about Z lays its half height of 1 along x.
             auto& c = o.addComponent<rl::CapsuleCollider>();
             c.radius = 0.25f;
             c.height = 2;
             return c;
         }, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {0, 0, 0}, {1, 0.25f, 0.25f}},
        {"character controller stays upright", [](rl::SceneObject& o) -> rl::Collider& {
             // The turn carries the centre from (0, 1, 0) to (-1, 0, 0), yet the long axis stays
             // on y.
             auto& c = o.addComponent<rl::CharacterController>();
             c.center = {0, 1, 0};
             return c;
         }, {0, 0, 0}, {0, 0, 90}, {1, 1, 1}, {-1, 0, 0}, {0.5f, 1, 0.5f}},
        {"mesh around its vertices", [](rl::SceneObject& o) -> rl::Collider& {
             // The vertices span 0 to 2 and 0 to 4, so the middle is (1, 0, 2) from the object; a
             // flat mesh keeps a zero y extent.
             auto& m = o.addComponent<rl::MeshCollider>();
             m.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 0, 4}};
             m.triangles = {0, 1, 2};
             return m;
         }, {10, 1, 0}, {0, 0, 0}, {1, 1, 1}, {11, 1, 2}, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rl::SceneObject& o = engine().scene().createObject("Shape");
        o.setPosition(c.position);
        o.setEulerAngles(c.eulerDegrees);
        o.setLocalScale(c.scale);
        // Read with no step in between, so the bounds have to follow the pose at once.
        const rl::Bounds b = c.make(o).bounds();
        EXPECT_TRUE(rl::approxEqual(b.center, c.center, 1e-4f)) << b.center.x << " " << b.center.y << " " << b.center.z;
        EXPECT_TRUE(rl::approxEqual(b.extents, c.extents, 1e-4f)) << b.extents.x << " " << b.extents.y << " " << b.extents.z;
        EXPECT_TRUE(rl::approxEqual(b.max() - b.min(), 2.0f * c.extents, 1e-4f));
        engine().scene().destroy(o);
        frames(1);
    }
}

}  // namespace

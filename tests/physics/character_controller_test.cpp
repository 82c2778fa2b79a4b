// The character controller: walking, steps, walls, slopes, falling, resizing, and never
// passing through anything.
#include <cmath>

#include "engine/scene/register.h"
#include "physics_fixture.h"

namespace rl::test {
namespace {

// Drives its controller like a player: a horizontal speed, and gravity while airborne.
class Walker : public Component {
public:
    Vec3 speed{0.0f};
    float gravity = 20;
    float fall = 0;
    int airborne = 0;  // frames that ended off the ground
    std::uint8_t flags = 0;
    void frame() override {
        auto* cc = getComponent<CharacterController>();
        const float dt = gameClock().deltaTime();
        // On the ground a small push down keeps it in touch.
        fall = cc->isGrounded() ? -1.0f : fall - gravity * dt;
        flags = cc->move(Vec3(speed.x, fall, speed.z) * dt);
        if (!cc->isGrounded()) ++airborne;
    }
};
RL_COMPONENT(Walker)

class ControllerTest : public PhysicsFixture {
protected:
    Walker& walker(Vec3 feet, Vec3 speed = kZero3) {
        CharacterController& cc = capsule("Player", feet);
        auto& w = cc.object().addComponent<Walker>();
        w.speed = speed;
        return w;
    }
    static CharacterController& cc(Walker& w) { return *w.getComponent<CharacterController>(); }
    static Vec3 feet(Walker& w) { return w.object().position(); }
    // Frames until the walker stands on the ground (at most a second).
    void settle(Walker& w) {
        for (int i = 0; i < 60 && !(i > 1 && cc(w).isGrounded()); ++i) frames(1);
        ASSERT_TRUE(cc(w).isGrounded());
        w.airborne = 0;
    }
    // A ramp rising towards +Z at `degrees`, its top surface at height `y` above z = 10.
    void ramp(float degrees, float y = 1) {
        SceneObject& o = make("Ramp");
        o.setEulerAngles({-degrees, 0, 0});
        o.addComponent<BoxCollider>().size = {10, 1, 40};
        const float a = degrees * kDegToRad;
        // Its centre half a unit below the surface, along the surface's normal.
        o.setPosition(Vec3(0, y, 10) - 0.5f * Vec3(0, std::cos(a), -std::sin(a)));
    }
    // The height of whatever is below (x, z).
    static float groundAt(float x, float z) {
        RaycastHit hit;
        return Physics::raycast({x, 50, z}, kDown, &hit, kInfinity, ~(1u << 8)) ? hit.point.y : -100.0f;
    }
};

TEST_F(ControllerTest, WalksAcrossFlatGroundAndSmallBumpsStayingGrounded) {
    floor();
    for (float z : {3.0f, 6.0f, 9.0f}) box("Bump", {0, 0.05f, z}, {4, 0.1f, 0.6f});
    Walker& w = walker({0, 0, 0}, {0, 0, 4});
    w.object().setLayer(8);
    settle(w);
    const Vec3 from = feet(w);
    frames(60 * 3);
    EXPECT_EQ(w.airborne, 0);
    EXPECT_NEAR(feet(w).z - from.z, 12, 0.3f);
    EXPECT_NEAR(feet(w).x, 0, 1e-3f);
    EXPECT_GE(feet(w).y, 0);
    EXPECT_LE(feet(w).y, cc(w).skinWidth + 0.02f);
}

TEST_F(ControllerTest, ClimbsStepsUpToItsStepOffsetOnly) {
    struct Case {
        float step, stepOffset;
        bool climbs;
    };
    const Case cases[] = {
        {0.25f, 0.3f, true}, {0.5f, 0.3f, false}, {0.25f, 0.0f, false}, {0.4f, 0.45f, true}, {0.1f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", offset " << c.stepOffset);
        TearDown();
        SetUp();
        floor();
        box("Step", {0, c.step / 2, 8}, {10, c.step, 10});  // its face at z = 3
        Walker& w = walker({0, 0, 0}, {0, 0, 4});
        cc(w).stepOffset = c.stepOffset;
        settle(w);
        frames(60 * 2);
        if (c.climbs) {
            EXPECT_GT(feet(w).z, 5);
            EXPECT_GE(feet(w).y, c.step);
            EXPECT_LE(feet(w).y, c.step + cc(w).skinWidth + 0.02f);
            EXPECT_TRUE(cc(w).isGrounded());
        } else {
            // Stopped at the face (a low step lets the round bottom come a little closer).
            EXPECT_LE(feet(w).z, 2.6f);
            EXPECT_GE(feet(w).z, 2.5f - cc(w).skinWidth - 0.02f);
            EXPECT_LE(feet(w).y, cc(w).skinWidth + 0.02f);
        }
    }
}

TEST_F(ControllerTest, SlidesAlongAWallKeepingTheMotionAlongIt) {
    floor();
    box("Wall", {0, 1.5f, 5}, {40, 3, 1});  // its face at z = 4.5
    Walker& w = walker({0, 0, 0}, {3, 0, 4});
    settle(w);
    frames(60 * 2);  // reaches the wall after about a second
    const Vec3 from = feet(w);
    frames(60);
    EXPECT_NEAR(feet(w).x - from.x, 3, 0.05f);  // the part along the wall, all of it
    EXPECT_LE(feet(w).z, 4.0f);
    EXPECT_GE(feet(w).z, 4.0f - cc(w).skinWidth - 0.02f);
    EXPECT_TRUE(w.flags & CollidedSides);
    EXPECT_TRUE(w.flags & CollidedBelow);
    EXPECT_NEAR(cc(w).velocity().x, 3, 0.05f);
    EXPECT_NEAR(cc(w).velocity().z, 0, 0.05f);
}

TEST_F(ControllerTest, LightLooseBodiesNeitherStopNorShoveItButHeavyOnesDo) {
    // In two lanes: a spent case lying against the capsule, and a crate in the way.
    floor();
    Walker& light = walker({-3, 0, 0});
    Walker& heavy = walker({3, 0, 0});
    settle(light);
    settle(heavy);
    const auto loose = [&](float x, float mass) {
        SceneObject& thing = make("Thing");
        thing.setPosition({x, 0.5f, 0.45f});
        thing.addComponent<BoxCollider>().size = {0.3f, 1, 0.3f};
        thing.addComponent<Rigidbody>().mass = mass;
    };
    loose(-3, 0.02f);
    loose(3, 20);
    frames(2);
    EXPECT_NEAR(feet(light).z, 0, 0.01f) << "a case against it does not shove it";
    light.speed = heavy.speed = {0, 0, 2};
    frames(30);
    EXPECT_GT(feet(light).z, 0.9f) << "nor stop it";
    EXPECT_LT(feet(heavy).z, 0.5f) << "a crate does";
}

TEST_F(ControllerTest, FollowsTheCreaseOfTwoWalls) {
    floor();
    box("Back", {0, 1.5f, 5}, {40, 3, 1});    // face at z = 4.5
    box("Side", {5, 1.5f, 0}, {1, 3, 40});    // face at x = 4.5
    Walker& w = walker({0, 0, 0}, {4, 0, 4});
    settle(w);
    frames(60 * 3);  // into the corner
    EXPECT_NEAR(feet(w).x, 4.0f, cc(w).skinWidth + 0.02f);
    EXPECT_NEAR(feet(w).z, 4.0f, cc(w).skinWidth + 0.02f);
    EXPECT_LE(feet(w).x, 4.0f);
    EXPECT_LE(feet(w).z, 4.0f);
}

TEST_F(ControllerTest, StandsOnAndWalksUpWalkableSlopesButNotSteepOnes) {
    struct Case {
        float degrees;
        bool stands;
    };
    for (const Case c : {Case{30, true}, Case{40, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        TearDown();
        SetUp();
        floor();
        ramp(c.degrees, 6);
        const float ground = groundAt(0, 10);
        ASSERT_NEAR(ground, 6, 1e-3);
        Walker& w = walker({0, ground + 0.05f, 10});
        frames(30);
        const Vec3 rested = feet(w);
        frames(60);
        if (c.stands) {
            EXPECT_TRUE(near(feet(w), rested, 0.01f));
            EXPECT_TRUE(cc(w).isGrounded());
            // And walks up it, keeping its pace across.
            w.speed = {0, 0, 2};
            frames(60);
            EXPECT_NEAR(feet(w).z - rested.z, 2, 0.2f);
            EXPECT_GT(feet(w).y - rested.y, 2 * std::tan(c.degrees * kDegToRad) - 0.2f);
            EXPECT_TRUE(cc(w).isGrounded());
        } else {
            // Slides down to the floor, never standing on the way.
            EXPECT_LT(feet(w).y, rested.y - 1);
            EXPECT_LT(feet(w).z, rested.z);
            frames(120);
            EXPECT_LE(feet(w).y, cc(w).skinWidth + 0.02f);
            EXPECT_TRUE(cc(w).isGrounded());
        }
    }
}

TEST_F(ControllerTest, CannotWalkUpASteepSlope) {
    floor();
    ramp(60, 1);  // meets the floor near z = 9.4
    Walker& w = walker({0, 0, 5}, {0, 0, 4});
    settle(w);
    int grounded = 0;
    for (int i = 0; i < 60 * 3; ++i) {
        frames(1);
        grounded += cc(w).isGrounded();
        EXPECT_LE(feet(w).y, cc(w).stepOffset + cc(w).skinWidth);
    }
    EXPECT_LE(feet(w).z, 9.5f);
    EXPECT_GE(feet(w).z, 8.0f);  // it got there
    EXPECT_EQ(grounded, 60 * 3);
}

TEST_F(ControllerTest, NeverPassesThroughAThinWallAtAnyFrameRate) {
    struct Case {
        float fps, speed;
    };
    const Case cases[] = {{60, 8}, {30, 8}, {20, 8}, {10, 8}, {144, 8}, {10, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps at " << c.speed);
        TearDown();
        SetUp();
        floor();
        box("Wall", {0, 1.5f, 5}, {40, 3, 0.1f});  // face at z = 4.95
        Walker& w = walker({0, 0, 0}, {0, 0, c.speed});
        settle(w);
        frames(static_cast<int>(c.fps * 2), 1 / c.fps);
        EXPECT_LE(feet(w).z, 4.45f);
        EXPECT_GE(feet(w).z, 4.45f - cc(w).skinWidth - 0.02f);
    }
}

TEST_F(ControllerTest, OneLongMotionStopsAtTheWall) {
    floor();
    box("Wall", {0, 1.5f, 1.6f}, {40, 3, 1});  // face at z = 1.1: 0.6 from the capsule
    CharacterController& c = capsule("Player", {0, 0.01f, 0});
    const std::uint8_t flags = c.move({0, 0, 1});
    EXPECT_TRUE(flags & CollidedSides);
    EXPECT_LE(c.object().position().z, 0.6f);
    EXPECT_GE(c.object().position().z, 0.6f - c.skinWidth - 0.01f);
    // And straight down into the floor, however far.
    c.move({0, -50, 0});
    EXPECT_GE(c.object().position().y, 0);
    EXPECT_LE(c.object().position().y, c.skinWidth + 0.01f);
    EXPECT_TRUE(c.isGrounded());
}

TEST_F(ControllerTest, IsGroundedAfterLandingAndNotWhileFalling) {
    floor();
    Walker& w = walker({0, 3, 0});
    int fallingFrames = 0;
    bool landed = false;
    for (int i = 0; i < 120; ++i) {
        frames(1);
        if (!cc(w).isGrounded()) {
            ASSERT_FALSE(landed) << "left the ground again at frame " << i;
            ++fallingFrames;
            EXPECT_GT(feet(w).y, 0);
        } else if (!landed) {
            landed = true;
            EXPECT_LE(feet(w).y, cc(w).skinWidth + 0.02f);
            EXPECT_GE(feet(w).y, 0);
        }
    }
    EXPECT_TRUE(landed);
    // 3 units at 20 units/s² take about 0.55 s.
    EXPECT_NEAR(fallingFrames, 33, 3);
    // A walk off a high ledge leaves the ground too.
    box("Ledge", {0, 4.5f, 10}, {4, 1, 4});
    w.object().setPosition({0, 5, 11});  // a unit from its edge
    frames(5);
    w.speed = {0, 0, 4};
    w.airborne = 0;
    frames(60);  // off the edge after about a third of a second, then falling
    EXPECT_GT(w.airborne, 20);
    EXPECT_LT(feet(w).y, 4);
}

TEST_F(ControllerTest, ResizingAtRunTimeKeepsTheCapsuleOutOfTheFloor) {
    struct Case {
        float height, centre, radius;
    };
    const Case cases[] = {{3, 1, 0.5f}, {1, 0, 0.5f}, {2, 0.5f, 0.5f}, {2, 1, 0.9f}, {0.5f, 1, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << ", centre " << c.centre << ", radius " << c.radius);
        TearDown();
        SetUp();
        floor();
        Walker& w = walker({0, 0, 0});
        settle(w);
        cc(w).height = c.height;
        cc(w).center = {0, c.centre, 0};
        cc(w).radius = c.radius;
        frames(30);
        const float halfHeight = std::max(c.height / 2, c.radius);
        const float bottom = feet(w).y + c.centre - halfHeight;
        EXPECT_GE(bottom, -1e-3f);
        EXPECT_LE(bottom, cc(w).skinWidth + 0.05f);
        EXPECT_TRUE(cc(w).isGrounded());
        // Queries see the new capsule.
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({0, feet(w).y + c.centre, -5}, kForward, &hit));
        EXPECT_NEAR(hit.distance, 5 - c.radius, 0.05f);
    }
}

TEST_F(ControllerTest, VelocityIsTheMotionMadeOverTheFrameTime) {
    floor();
    Walker& w = walker({0, 0, 0}, {0, 0, 4});
    settle(w);
    frames(10, 1.0f / 30);
    EXPECT_NEAR(cc(w).velocity().z, 4, 1e-3f);
    EXPECT_NEAR(cc(w).velocity().x, 0, 1e-3f);
    engine().clock().setTimeScale(0);
    frames(2);
    EXPECT_EQ(cc(w).velocity(), kZero3);
}

TEST_F(ControllerTest, HitsItsHeadOnALowCeiling) {
    floor();
    box("Roof", {0, 2.6f, 0}, {4, 0.2f, 4});  // underside at 2.5
    CharacterController& c = capsule("Player", {0, 0.05f, 0});
    const std::uint8_t flags = c.move({0, 1, 0});
    EXPECT_TRUE(flags & CollidedAbove);
    EXPECT_FALSE(c.isGrounded());
    EXPECT_LE(c.object().position().y + 2, 2.5f);
    EXPECT_GE(c.object().position().y + 2, 2.5f - c.skinWidth - 0.01f);
}

TEST_F(ControllerTest, ItsOwnObjectsCollidersNeverBlockIt) {
    floor();
    Walker& w = walker({0, 0, 0}, {0, 0, 4});
    box("Gun", {0, 1, 0.6f}, {0.2f, 0.2f, 1}).object().setParent(&w.object());  // sticks out in front
    w.object().addComponent<SphereCollider>().center = {0, 1, 0};
    settle(w);
    frames(60);
    EXPECT_NEAR(feet(w).z, 4, 0.2f);
}

TEST_F(ControllerTest, ASwitchedOffControllerDoesNotMove) {
    floor();
    CharacterController& c = capsule("Player", {0, 0.05f, 0});
    c.setEnabled(false);
    EXPECT_EQ(c.move({0, 0, 1}), CollidedNone);
    EXPECT_TRUE(near(c.object().position(), {0, 0.05f, 0}, 1e-6f));
    EXPECT_FALSE(Physics::raycast({0, 1, -5}, kForward));
}

TEST_F(ControllerTest, ControllersAndBodiesBlockIt) {
    floor();
    capsule("Other", {0, 0.05f, 3});
    SceneObject& crate = make("Crate", {3, 0.5f, 0});  // its face at x = 2.5
    crate.addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>().isKinematic = true;
    CharacterController& c = capsule("Player", {0, 0.05f, 0});
    c.move({0, 0, 5});
    EXPECT_LE(c.object().position().z, 2);
    EXPECT_GE(c.object().position().z, 2 - c.skinWidth - 0.01f);
    c.move({0, 0, -2});
    c.move({5, 0, 0});
    EXPECT_LE(c.object().position().x, 2);
    EXPECT_GE(c.object().position().x, 2 - c.skinWidth - 0.01f);
}

}  // namespace
}  // namespace rl::test

// Rigid bodies: gravity, the kinematic switch, forces for one step, explosions, sleep.
#include <cmath>

#include "physics_fixture.h"

namespace rl::test {
namespace {

using RigidbodyTest = PhysicsFixture;

TEST_F(RigidbodyTest, ABodyFallsHalfGTSquaredAndWritesItsPoseBack) {
    struct Case {
        const char* what;
        Vec3 gravity;
        bool useGravity;
        float drop;  // after one second
    };
    const Case cases[] = {
        {"default gravity", {0, -9.81f, 0}, true, 0.5f * 9.81f},
        {"stronger gravity", {0, -20, 0}, true, 0.5f * 20},
        {"no gravity for this body", {0, -9.81f, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Physics::setGravity(c.gravity);
        Rigidbody& rb = body("Ball", {0, 100, 0});
        rb.useGravity = c.useGravity;
        steps(50);
        const float drop = 100 - rb.object().position().y;
        // Stepped integration runs a little ahead of the exact curve: (n + 1) / n at 50 steps.
        EXPECT_NEAR(drop, c.drop * 51 / 50, 0.02f);
        EXPECT_NEAR(rb.velocity().y, c.gravity.y * (c.useGravity ? 1.0f : 0.0f), 0.01f);
    }
}

TEST_F(RigidbodyTest, ABodyLandsOnTheFloorAndRestsThere) {
    floor();
    SceneObject& crate = make("Crate", {0, 3, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>();
    steps(150);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(glm::length(crate.getComponent<Rigidbody>()->velocity()), 0, 0.05f);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsObjectUntilSwitchedToDynamic) {
    Rigidbody& rb = body("Lift", {0, 10, 0});
    rb.setKinematic(true);
    steps(25);
    EXPECT_NEAR(rb.object().position().y, 10, 1e-5);
    rb.object().setPosition({3, 12, 0});
    steps(1);
    EXPECT_TRUE(near(rb.object().position(), {3, 12, 0}, 1e-5f));
    EXPECT_TRUE(Physics::raycast({3, 12, -5}, kForward));

    rb.setKinematic(false);
    steps(25);
    const float fallen = 12 - rb.object().position().y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f * 26 / 25, 0.02f);

    // Kinematic again mid-fall: it stops where it is and holds there.
    rb.setKinematic(true);
    const float held = rb.object().position().y;
    steps(25);
    EXPECT_NEAR(rb.object().position().y, held, 1e-5);
    EXPECT_NEAR(glm::length(rb.velocity()), 0, 1e-4);
    // The field alone does the same from the next step.
    rb.isKinematic = false;
    steps(10);
    EXPECT_LT(rb.object().position().y, held - 0.1f);
}

TEST_F(RigidbodyTest, ForcesActForOneStepInEachMode) {
    // A 2 kg body without gravity, pushed with 10 along +X once.
    struct Case {
        ForceMode mode;
        float speed;  // after the step, and ever after
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * kFixed},
        {ForceMode::Acceleration, 10.0f * kFixed},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TearDown();
        SetUp();
        Rigidbody& rb = body("Puck", kZero3, 2);
        rb.useGravity = false;
        steps(1);
        rb.addForce({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(rb.velocity().x, c.speed, 1e-4);
        steps(4);
        EXPECT_NEAR(rb.velocity().x, c.speed, 1e-4);
        EXPECT_NEAR(rb.object().position().x, c.speed * 5 * kFixed, 1e-4);
    }
}

TEST_F(RigidbodyTest, RelativeForcesAndTorquesUseTheBodysOwnAxes) {
    Rigidbody& rb = body("Drone", kZero3, 1);
    rb.useGravity = false;
    rb.object().setEulerAngles({0, 90, 0});  // its forward is world +X
    rb.addRelativeForce(kForward, ForceMode::VelocityChange);
    rb.addRelativeTorque(kForward * 2.0f, ForceMode::VelocityChange);  // spin about world +X
    EXPECT_TRUE(near(rb.velocity(), kRight, 1e-4f));
    EXPECT_TRUE(near(rb.angularVelocity(), kRight * 2.0f, 1e-4f));
    rb.setAngularVelocity(kZero3);
    rb.addTorque(kUp, ForceMode::Acceleration);  // 1 rad/s² for one step
    steps(1);
    EXPECT_TRUE(near(rb.angularVelocity(), kUp * kFixed, 1e-4f));
}

TEST_F(RigidbodyTest, AnExplosionPushesLessWithDistanceAndNothingBeyondItsReach) {
    struct Case {
        float distance;  // from the blast along +X
        float speed;     // impulse of 10 on 1 kg, fading over a reach of 4
    };
    const Case cases[] = {{1, 7.5f}, {2, 5}, {3, 2.5f}, {4, 0}, {6, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        TearDown();
        SetUp();
        Rigidbody& rb = body("Crate", {c.distance, 0, 0});
        rb.useGravity = false;
        rb.addExplosionForce(10, kZero3, 4, 0, ForceMode::Impulse);
        EXPECT_TRUE(near(rb.velocity(), kRight * c.speed, 1e-4f));
    }
}

TEST_F(RigidbodyTest, AnUpwardModifierLiftsTheBodyMore) {
    float lift[2], push[2];
    for (int i = 0; i < 2; ++i) {
        TearDown();
        SetUp();
        Rigidbody& rb = body("Crate", {2, 0, 0});
        rb.useGravity = false;
        rb.addExplosionForce(10, kZero3, 4, i == 0 ? 0.0f : 2.0f, ForceMode::Impulse);
        lift[i] = rb.velocity().y;
        push[i] = glm::length(rb.velocity());
    }
    EXPECT_NEAR(lift[0], 0, 1e-4);
    EXPECT_NEAR(lift[1], 5 * std::sqrt(0.5f), 1e-3);  // from 2 below the blast: 45 degrees up
    EXPECT_NEAR(push[1], push[0], 1e-4);              // the strength fades with the true distance
}

TEST_F(RigidbodyTest, ASleepingBodyWakesForAnImpulse) {
    floor();
    SceneObject& crate = make("Crate", {0, 0.5f, 0});
    crate.addComponent<BoxCollider>();
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    int stepsToSleep = 0;
    while (!rb.isSleeping() && stepsToSleep < 500) {
        steps(1);
        ++stepsToSleep;
    }
    ASSERT_TRUE(rb.isSleeping());
    rb.addForce({0, 5, 0}, ForceMode::Impulse);
    EXPECT_FALSE(rb.isSleeping());
    steps(5);
    EXPECT_GT(crate.position().y, 0.9f);

    // And for a plain wake-up: it falls back to the floor.
    steps(200);
    ASSERT_TRUE(rb.isSleeping());
    crate.setPosition({0, 2, 0});  // moving a sleeping body wakes it as well
    steps(50);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    steps(200);
    ASSERT_TRUE(rb.isSleeping());
    rb.wakeUp();
    EXPECT_FALSE(rb.isSleeping());
}

TEST_F(RigidbodyTest, VelocityCarriesTheBodyAndDragSlowsIt) {
    struct Case {
        float drag;
        float speedAfterOneSecond;
    };
    for (const Case c : {Case{0, 2}, Case{1, 2 * std::exp(-1.0f)}, Case{3, 2 * std::exp(-3.0f)}}) {
        SCOPED_TRACE(c.drag);
        TearDown();
        SetUp();
        Rigidbody& rb = body("Puck", kZero3);
        rb.useGravity = false;
        rb.drag = c.drag;
        rb.setVelocity({2, 0, 0});
        steps(50);
        EXPECT_NEAR(rb.velocity().x, c.speedAfterOneSecond, 0.01f);
    }
    Rigidbody& rb = body("Glider", {0, 5, 0});
    rb.useGravity = false;
    rb.setVelocity({0, 0, 3});
    steps(50);
    EXPECT_TRUE(near(rb.object().position(), {0, 5, 3}, 1e-3f));
}

TEST_F(RigidbodyTest, MovingABodysObjectTeleportsIt) {
    Rigidbody& rb = body("Ball", {0, 10, 0});
    steps(10);
    rb.object().setPosition({5, 20, 0});
    steps(1);
    EXPECT_NEAR(rb.object().position().x, 5, 1e-4);
    EXPECT_GT(rb.object().position().y, 19.9f);
    EXPECT_LT(rb.object().position().y, 20);
}

TEST_F(RigidbodyTest, TheBodyTakesTheColliderOnItsObjectWhicheverCameFirst) {
    // A body added before its collider, and a collider that leaves and comes back.
    SceneObject& a = make("A", {0, 10, 0});
    Rigidbody& rb = a.addComponent<Rigidbody>();
    EXPECT_FALSE(rb.hasBody());
    SphereCollider& s = a.addComponent<SphereCollider>();
    EXPECT_TRUE(rb.hasBody());
    steps(10);
    EXPECT_LT(a.position().y, 10);
    s.setEnabled(false);
    EXPECT_FALSE(rb.hasBody());
    const float y = a.position().y;
    steps(10);
    EXPECT_EQ(a.position().y, y);  // without a shape nothing is simulated
    s.setEnabled(true);
    steps(10);
    EXPECT_LT(a.position().y, y);

    // A disabled body leaves its collider static.
    rb.setEnabled(false);
    const float held = a.position().y;
    steps(10);
    EXPECT_EQ(a.position().y, held);
    EXPECT_TRUE(Physics::raycast({0, held, -5}, kForward));
}

TEST_F(RigidbodyTest, ABodyIgnoresTheCollidersHangingFromIt) {
    floor();
    SceneObject& crate = make("Crate", {0, 3, 0});
    crate.addComponent<BoxCollider>();
    crate.addComponent<Rigidbody>();
    SceneObject& handle = make("Handle", {0, 3, 0.4f}, &crate);  // overlaps the crate
    handle.addComponent<BoxCollider>().size = {0.2f, 0.2f, 0.5f};
    steps(150);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(crate.position().z, 0, 0.01f);
    EXPECT_TRUE(sameRotation(crate.rotation(), kIdentity, 1));
    EXPECT_TRUE(near(handle.position(), {0, 0.5f, 0.4f}, 0.05f));  // carried along
}

TEST_F(RigidbodyTest, AnOffsetColliderKeepsItsPlaceOnTheObject) {
    floor();
    SceneObject& crate = make("Crate", {0, 3, 0});
    auto& b = crate.addComponent<BoxCollider>();
    b.center = {0, 0.5f, 0};  // the object's origin at the crate's bottom
    crate.addComponent<Rigidbody>();
    steps(150);
    EXPECT_NEAR(crate.position().y, 0, 0.03f);
}

}  // namespace
}  // namespace rl::test

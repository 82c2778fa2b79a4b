// The car on flat ground, against a wall and held by a kinematic body.
#include <cmath>

#include "tests/vehicles/vehicle_fixture.h"

namespace rl::test {
namespace {

using CarTest = VehicleFixture;

TEST_F(CarTest, SettlesOnItsWheelsAndStaysStill) {
    load("yard");
    drive(2, 0, 0, 0);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(car().WheelOnGround(i)) << "wheel " << i;
    EXPECT_NEAR(carObject().position().z, 0, 0.05f);
    EXPECT_NEAR(car().CurrentSpeed(), 0, 0.05f);
    EXPECT_GT(carObject().position().y, 0.2f) << "the body rests on its springs, not on the ground";
    // The yard's car has a guard plate under its front-left wheel: the wheels see through
    // the car's own colliders, so it stands level.
    EXPECT_GT(carObject().up().y, 0.999f);
    EXPECT_LT(std::fabs(carObject().forward().y), 0.01f);
}

TEST_F(CarTest, AcceleratesAlongItsForwardAxisThroughTheGears) {
    load("yard");
    drive(1, 0, 0, 0);
    int gear = car().CurrentGear();
    EXPECT_EQ(gear, 0);
    float lastSpeed = 0;
    bool revsRoseInAGear = false;
    float revsBefore = car().Revs();
    drive(12, 1.0f / 60, [&] {
        car().Move(0, 1, 0, 0);
        const int g = car().CurrentGear();
        EXPECT_GE(g, gear) << "gears only go up while accelerating";
        EXPECT_GE(car().Revs(), 0.0f);
        EXPECT_LE(car().Revs(), 1.0f);
        if (g == gear && car().Revs() > revsBefore + 0.1f) revsRoseInAGear = true;
        if (g != gear) revsBefore = car().Revs();
        gear = g;
        lastSpeed = car().CurrentSpeed();
    });
    EXPECT_GE(gear, 3);
    EXPECT_TRUE(revsRoseInAGear);
    EXPECT_GT(lastSpeed, 12.0f);
    EXPECT_LE(lastSpeed, car().MaxSpeed() + 1.0f);
    EXPECT_FLOAT_EQ(car().AccelInput(), 1.0f);
    EXPECT_EQ(car().NoOfGears(), 5);
    // Along its forward axis (+z here): the reading matches the body's own velocity there.
    EXPECT_NEAR(car().CurrentSpeed(), body().velocity().z, 0.01f);
    EXPECT_GT(carObject().position().z, 60.0f);
    EXPECT_NEAR(carObject().position().x, 0, 1.0f);
}

TEST_F(CarTest, ReversesFromStandstillWithNegativeSpeed) {
    load("yard");
    drive(1, 0, 0, 0);
    drive(4, 0, 0, 1);
    EXPECT_LT(car().CurrentSpeed(), -1.0f);
    EXPECT_GE(car().CurrentSpeed(), -car().reverseTopSpeed - 0.5f);
    EXPECT_LT(carObject().position().z, -3.0f);
    EXPECT_EQ(car().CurrentGear(), 0);
    EXPECT_FLOAT_EQ(car().AccelInput(), 0.0f);
}

TEST_F(CarTest, FootbrakeStopsARollingCarWithoutReversing) {
    load("yard");
    drive(1, 0, 0, 0);
    drive(5, 0, 1, 0);
    ASSERT_GT(car().CurrentSpeed(), 8.0f);
    // Brake until nearly stopped, then let go: the brake never drives it backwards.
    drive(8, 1.0f / 60, [&] { car().Move(0, 0, car().CurrentSpeed() > 0.6f ? 1.0f : 0.0f, 0); });
    EXPECT_NEAR(car().CurrentSpeed(), 0, 0.6f);
}

TEST_F(CarTest, SteeringRightTurnsTowardPlusX) {
    load("yard");
    drive(1, 0, 0, 0);
    drive(3, 1, 0.6f, 0);
    EXPECT_GT(carObject().position().x, 1.0f);
    EXPECT_GT(carObject().forward().x, 0.3f);
    EXPECT_FLOAT_EQ(car().CurrentSteerAngle(), car().maxSteerAngle);
}

TEST_F(CarTest, StopsAtAWallWithoutPassingThroughIt) {
    load("wall");
    drive(1, 0, 0, 0);
    const float wallFace = 30 - 0.25f;
    const float halfLength = 2.1f;
    float furthest = -1e9f;
    drive(12, 1.0f / 60, [&] {
        car().Move(0, 1, 0, 0);
        furthest = std::max(furthest, carObject().position().z);
    });
    EXPECT_LT(furthest + halfLength, wallFace + 0.1f) << "the car's nose went into the wall";
    EXPECT_GT(furthest + halfLength, wallFace - 1.0f) << "the car reached the wall";
    EXPECT_LT(std::fabs(car().CurrentSpeed()), 1.5f) << "pressed against the wall it cannot go on";
    EXPECT_GT(carObject().up().y, 0.8f) << "still upright";
}

TEST_F(CarTest, AKinematicBodyHoldsTheCarAndReleasingItLetsItDriveOn) {
    load("yard");
    drive(1, 0, 0, 0);
    drive(3, 0, 1, 0);
    ASSERT_GT(car().CurrentSpeed(), 5.0f);
    body().setKinematic(true);
    const Vec3 held = carObject().position();
    drive(2, 0.3f, 1, 0);  // the driver keeps pressing
    EXPECT_LT(glm::length(carObject().position() - held), 0.01f);
    EXPECT_NEAR(car().CurrentSpeed(), 0, 0.01f);

    body().setKinematic(false);
    drive(4, 0, 1, 0);
    EXPECT_GT(carObject().position().z - held.z, 10.0f);
    EXPECT_GT(car().CurrentSpeed(), 5.0f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(car().WheelOnGround(i)) << "wheel " << i;
}

// A new shape makes the world build the Bullet body again: the wheels follow it.
TEST_F(CarTest, ANewBodyShapeKeepsTheCarDriving) {
    load("yard");
    drive(1, 0, 0, 0);
    drive(2, 0, 1, 0);
    carObject().getComponent<BoxCollider>()->size = {1.8f, 0.7f, 4.2f};
    drive(3, 0, 1, 0);
    EXPECT_GT(car().CurrentSpeed(), 8.0f);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(car().WheelOnGround(i)) << "wheel " << i;
}

// A spawned copy is a car of its own: it builds its own wheels on its own body.
TEST_F(CarTest, ASpawnedCopyDrivesOnItsOwn) {
    load("yard");
    drive(1, 0, 0, 0);
    SceneObject& copy = engine().scene().instantiate(carObject(), {10, 0.45f, 0}, carObject().rotation());
    auto& other = *copy.getComponent<vehicles::CarController>();
    drive(4, 1.0f / 60, [&] {
        car().Move(0, 1, 0, 0);
        other.Move(0, 0, 1, 0);
    });
    EXPECT_GT(car().CurrentSpeed(), 5.0f);
    EXPECT_LT(other.CurrentSpeed(), -1.0f);
    EXPECT_LT(copy.position().z, -3.0f);
    EXPECT_NEAR(copy.position().x, 10, 0.5f);
}

TEST_F(CarTest, DisablingTheCarLeavesTheBodyToPhysicsAndEnablingDrivesAgain) {
    load("yard");
    drive(1, 0, 0, 0);
    car().setEnabled(false);
    drive(2, 0, 0, 0);
    car().setEnabled(true);
    drive(3, 0, 1, 0);
    EXPECT_GT(car().CurrentSpeed(), 5.0f);
}

}  // namespace
}  // namespace rl::test

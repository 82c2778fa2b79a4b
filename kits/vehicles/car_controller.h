#pragma once
// A rigid-body car on Bullet's raycast vehicle: four wheels that cast down from the body,
// sprung and damped, with tyre grip; an engine whose torque goes through the gears up to a
// top speed, brakes, a handbrake on the rear wheels and front-wheel steering. A driver (the
// AI on a circuit, the player's controls) calls Move every frame; the car applies the last
// inputs at each fixed physics step, so it drives the same at any frame rate.
//
// The car needs a Rigidbody over a collider on its own object. While that body is kinematic
// (a stop trigger or the pause holding the vehicle) the car does nothing and holds where it
// is; once it is dynamic again it drives on from standstill with the inputs it is given.
// The wheels never touch the car's own colliders (its object and the objects under it).
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/physics/physics.h"
#include "engine/scene/ref.h"
#include "kits/vehicles/car_readout.h"

namespace vehicles {

class CarController : public CarReadout {
public:
    // Wheels, in the object's local space: front left, front right, rear left, rear right
    // (the attachment points; the wheel hangs below by up to the rest length). Empty: made
    // from `track`, `wheelbase` and `wheelHeight` around the object's origin.
    std::vector<rl::Vec3> wheelPositions;
    float track = 1.6f;
    float wheelbase = 2.6f;
    float wheelHeight = 0.0f;
    float wheelRadius = 0.4f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 30;  // per unit of the car's mass
    float suspensionDamping = 2.3f;  // compression; relaxation is taken a little stiffer
    float frictionSlip = 2.5f;       // tyre grip: how far the wheels hold before they slide
    float rollInfluence = 0.1f;      // 0: sideways forces at the centre of mass (no roll)

    float maxSteerAngle = 25;        // degrees, front wheels
    float fullTorqueOverAllWheels = 2500;  // N·m in first gear, shared by the driven wheels
    float reverseTorque = 800;
    float brakeTorque = 4000;        // N·m over all wheels
    float handbrakeTorque = 6000;    // N·m over the rear wheels
    float topSpeed = 25;             // units per second
    float reverseTopSpeed = 6;
    int noOfGears = 5;
    bool fourWheelDrive = false;     // false: the rear wheels drive

    // The driver's inputs for this frame: steering -1 (left) … 1 (right), accel 0 … 1,
    // footbrake 0 … 1 (brakes while rolling forward, reverses from standstill), handbrake
    // 0 … 1. Out-of-range values are clamped.
    void Move(float steering, float accel, float footbrake, float handbrake);

    float CurrentSpeed() const override;
    int CurrentGear() const override;
    int NoOfGears() const override { return noOfGears < 1 ? 1 : noOfGears; }
    float Revs() const override;
    float AccelInput() const override { return accel_; }

    float CurrentSteerAngle() const { return steering_ * maxSteerAngle; }  // degrees
    float MaxSpeed() const { return topSpeed; }
    // Whether wheel i (0..3) touches the ground after the last physics step.
    bool WheelOnGround(int i) const;

    ~CarController() override;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Vehicle;  // the Bullet side

private:
    friend struct Vehicle;
    void fixedStep(float seconds);
    float gearFactor() const;

    // A copy of the car (a spawned template) builds its own vehicle.
    struct VehicleSlot {
        std::unique_ptr<Vehicle> p;
        VehicleSlot();
        VehicleSlot(const VehicleSlot&);
        VehicleSlot& operator=(const VehicleSlot&) { return *this; }
        ~VehicleSlot();
    };

    rl::Ref<rl::Rigidbody> body_;
    VehicleSlot vehicle_;
    float steering_ = 0, accel_ = 0, footbrake_ = 0, handbrake_ = 0;
};

}  // namespace vehicles

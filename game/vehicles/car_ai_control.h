#pragma once
// The driver of an enemy car on a circuit. It keeps its progress along the route (the
// distance it has covered, laps included), steers toward a target a little ahead of that
// progress, and picks its speed by how sharply the route turns further ahead: full speed on
// the straights, slower into the bends. It feeds the car on its own object every frame.
//
//   each frame: progress += how far the car has passed its progress point along the route
//               target   = route point (progress + lookAheadForTarget + speed * factor)
//               bend     = turn of the route between the progress point and one further ahead
//               speed    = top speed, lowered to cautiousSpeedFactor of it at cautiousMaxAngle
//               steer toward the target; throttle toward the speed, brake when well over it
//
// A held car (kinematic body) keeps its progress and drives on when released. A wrecked car
// (its root no longer tagged) and one placed without a route brake and stand.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/vehicles/WaypointRoute.h"
#include "kits/vehicles/car_controller.h"

class CarAIControl : public rl::Component {
public:
    rl::Ref<WaypointRoute> circuit;  // the route to lap
    float lookAheadForTargetOffset = 5;    // units ahead of the progress point to steer to
    float lookAheadForTargetFactor = 0.1f; // more per unit of speed
    float lookAheadForSpeedOffset = 10;    // where the bend that sets the speed is measured
    float lookAheadForSpeedFactor = 0.5f;
    float cautiousMaxAngle = 50;           // degrees of turn ahead that call for the cautious speed
    float cautiousSpeedFactor = 0.35f;     // of the car's top speed
    float steerSensitivity = 1.5f;         // steering per unit of (target angle / max steer angle)
    float accelSensitivity = 0.3f;         // throttle per unit of speed below the wanted speed
    float brakeSensitivity = 0.3f;         // footbrake per unit of speed above it
    bool driving = true;                   // false: the car coasts and brakes to a halt

    void start() override;
    void frame() override;

    // Distance covered along the route since the start, laps included.
    float Progress() const { return progress_; }
    int LapsCompleted() const;

private:
    rl::Ref<vehicles::CarController> car_;
    float progress_ = 0;
};

#include "game/vehicles/car_ai_control.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/tags.h"

namespace {

constexpr float kDegrees = 180.0f / 3.14159265f;

// The turn between two travel directions on the ground, in degrees.
float turnBetween(rl::Vec3 a, rl::Vec3 b) {
    a.y = 0;
    b.y = 0;
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kDegrees;
}

}  // namespace

void CarAIControl::start() {
    car_ = object().getComponent<vehicles::CarController>();
    if (!circuit) return;  // placed to stand: it holds where it is
    // Start from the point of the route nearest the car, so a car placed anywhere on the
    // circuit does not first chase the route's start.
    WaypointRoute& route = *circuit;
    route.GetRoutePosition(0);  // fills Length
    const float length = route.Length();
    if (length <= 0) return;
    const rl::Vec3 at = object().position();
    float best = 0, bestDistance = INFINITY;
    for (float d = 0; d < length; d += 1.0f) {
        const float dist = glm::length(route.GetRoutePosition(d) - at);
        if (dist < bestDistance) bestDistance = dist, best = d;
    }
    progress_ = best;
}

int CarAIControl::LapsCompleted() const {
    const WaypointRoute* route = circuit.get();
    if (!route || route->Length() <= 0) return 0;
    return static_cast<int>(std::floor(progress_ / route->Length()));
}

void CarAIControl::frame() {
    vehicles::CarController& car = *car_;
    // A wreck (the barrel clears the root's tag) never drives again, not even once the pause
    // has let its body go; nor does a car placed without a route.
    if (object().tag() == tags::Untagged || !circuit) {
        car.Move(0, 0, car.CurrentSpeed() > 0.5f ? 1.0f : 0.0f, 1);
        return;
    }
    WaypointRoute& route = *circuit;
    if (!driving) {
        car.Move(0, 0, car.CurrentSpeed() > 0.5f ? 1.0f : 0.0f, 0);
        return;
    }
    const rl::SceneObject& self = object();
    const rl::Vec3 at = self.position();

    // Progress: move the progress point up to where the car has come along the route. The
    // step is bounded, so one long frame cannot skip a piece of the route.
    for (int i = 0; i < 8; ++i) {
        const WaypointRoute::RoutePoint p = route.GetRoutePoint(progress_);
        const float along = glm::dot(at - p.position, p.direction);
        if (along <= 0.01f) break;
        progress_ += std::min(along, 5.0f);
    }

    const float speed = car.CurrentSpeed();
    const float ahead = std::max(speed, 0.0f);
    const rl::Vec3 target = route.GetRoutePoint(progress_ + lookAheadForTargetOffset + lookAheadForTargetFactor * ahead).position;

    // How sharply the route bends between here and the speed look-ahead: the largest turn
    // seen, so a bend is not missed between two samples.
    const float speedReach = lookAheadForSpeedOffset + lookAheadForSpeedFactor * ahead;
    const rl::Vec3 now = route.GetRoutePoint(progress_).direction;
    float bend = 0;
    for (int s = 1; s <= 4; ++s)
        bend = std::max(bend, turnBetween(now, route.GetRoutePoint(progress_ + speedReach * static_cast<float>(s) / 4).direction));
    const float caution = std::clamp(bend / std::max(cautiousMaxAngle, 1.0f), 0.0f, 1.0f);
    const float wanted = car.MaxSpeed() * (1 - (1 - cautiousSpeedFactor) * caution);

    // Steer toward the target, measured in the car's own frame (+x right, +z forward).
    const rl::Vec3 local = self.inverseTransformPoint(target);
    const float angle = std::atan2(local.x, local.z) * kDegrees;
    const float steer = std::clamp(angle / std::max(car.maxSteerAngle, 1.0f) * steerSensitivity, -1.0f, 1.0f);

    float accel = 0, brake = 0;
    if (speed < wanted) accel = std::clamp((wanted - speed) * accelSensitivity, 0.0f, 1.0f);
    else if (speed > wanted + 1) brake = std::clamp((speed - wanted) * brakeSensitivity, 0.0f, 1.0f);
    car.Move(steer, accel, brake, 0);
}

RL_COMPONENT(CarAIControl,
             RL_FIELDS(circuit, lookAheadForTargetOffset, lookAheadForTargetFactor, lookAheadForSpeedOffset,
                       lookAheadForSpeedFactor, cautiousMaxAngle, cautiousSpeedFactor, steerSensitivity,
                       accelSensitivity, brakeSensitivity, driving))

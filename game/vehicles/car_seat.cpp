#include "game/vehicles/car_seat.h"

#include <algorithm>

#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/vehicles/car_user_control.h"
#include "kits/vehicles/car_controller.h"

void CarSeat::awake() { occupy(false); }

void CarSeat::onEnable() {
    if (std::find(seats_.begin(), seats_.end(), this) == seats_.end()) seats_.push_back(this);
}

void CarSeat::onDisable() { std::erase(seats_, this); }

void CarSeat::occupy(bool driven) {
    occupied_ = driven;
    hold(!driven);
    if (rl::SceneObject* dash = dashboard.get()) dash->setActive(driven);
}

void CarSeat::hold(bool held) {
    if (auto* control = object().getComponent<CarUserControl>()) control->setEnabled(!held);
    if (!held) return;
    // Foot off the throttle, handbrake on (and no footbrake, which would reverse from rest).
    if (auto* car = object().getComponent<vehicles::CarController>()) car->Move(0, 0, 0, 1);
}

rl::Vec3 CarSeat::exitPoint() const {
    const rl::Vec3 beside = object().position() + object().rotation() * exitOffset;
    // Stand on whatever is under that point (the ground, a slope), not at the car's height.
    rl::RaycastHit hit;
    if (rl::Physics::raycast(beside + rl::Vec3(0, 3, 0), {0, -1, 0}, &hit, 8) && &hit.object() != &object() &&
        hit.object().root() != object().root())
        return hit.point + rl::Vec3(0, 0.05f, 0);
    return {beside.x, object().position().y, beside.z};
}

RL_COMPONENT(CarSeat, RL_FIELDS(seat, dashboard, exitOffset))

#include "game/player/car_entry.h"

#include <limits>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_names.h"
#include "engine/input/offered_actions.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/level/LevelLogic.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "game/vehicles/car_seat.h"
#include "kits/weapons/weapon_inventory.h"

namespace {
bool alive() { return LevelLogic::playerHealth > 0 && !LevelLogic::gamePaused; }
}  // namespace

CarSeat* CarEntry::carInReach() const {
    if (!alive()) return nullptr;
    CarSeat* nearest = nullptr;
    float best = reach;
    for (CarSeat* seat : CarSeat::all()) {
        if (seat->occupied()) continue;
        const float d = glm::length(seat->object().position() - object().position());
        if (d <= best) best = d, nearest = seat;
    }
    return nearest;
}

void CarEntry::frame() {
    // A car destroyed or switched off under the driver puts the driver out where it was.
    if (car_ && !car_->enabled()) car_ = nullptr, putAway(false);
    if (!rl::Engine::current().input().buttonDown(rl::inputs::Enter)) return;
    if (car_) getOut();
    else if (CarSeat* seat = carInReach()) getIn(*seat);
}

void CarEntry::lateFrame() {
    if (car_) {
        // After every frame step, so that the pause's hold is the car's last input.
        car_->hold(LevelLogic::gamePaused);
        ride();
    }
    rl::OfferedActions::offer(rl::Action::Enter, car_ ? alive() : carInReach() != nullptr);
    rl::OfferedActions::offer(rl::Action::Handbrake, car_ && alive());
}

void CarEntry::onDisable() {
    rl::OfferedActions::offer(rl::Action::Enter, false);
    rl::OfferedActions::offer(rl::Action::Handbrake, false);
}

void CarEntry::getIn(CarSeat& car) {
    if (car_) return;
    car_ = &car;
    putAway(true);
    car.occupy(true);
    ride();
}

void CarEntry::getOut() {
    if (!car_) return;
    CarSeat& car = *car_;
    car_ = nullptr;
    car.occupy(false);
    // Upright beside the car, facing the way it faces.
    const rl::Vec3 ahead = car.object().forward();
    const float yaw = glm::degrees(std::atan2(ahead.x, ahead.z));
    object().setPositionAndRotation(car.exitPoint(), rl::fromEuler({0, yaw, 0}));
    putAway(false);
}

void CarEntry::Damage(float damage) {
    if (!car_) return;  // on foot the body's controller takes it itself
    auto* body = object().getComponent<playercontroller>();
    if (!body) return;
    if (body->hitPoints() - damage <= 0) getOut();
    body->Damage(damage);
}

// The body follows the seat so that the camera, at its usual place on the body, sits on it.
void CarEntry::ride() {
    const rl::SceneObject* seat = car_->seat.get();
    const rl::SceneObject& at = seat ? *seat : car_->object();
    const rl::Vec3 eyeOffset = eye.get() ? eye.get()->localPosition() : rl::Vec3(0);
    object().setPositionAndRotation(at.position() - at.rotation() * eyeOffset, at.rotation());
}

void CarEntry::putAway(bool away) {
    rl::SceneObject& body = object();
    // The body's own controls stop; the capsule leaves the world so the car does not hit it.
    if (auto* c = body.getComponent<rl::CharacterController>()) c->setEnabled(!away);
    if (auto* c = body.getComponent<playercontroller>()) c->setEnabled(!away);
    if (auto* c = body.getComponent<playerrotate>()) c->setEnabled(!away);
    if (auto* c = body.getComponent<WeaponInventory>()) c->setEnabled(!away);
    if (away) {
        wasActive_.clear();
        for (const rl::ObjectRef& ref : hideWhileDriving) {
            rl::SceneObject* o = ref.get();
            wasActive_.push_back(o && o->activeSelf());
            if (o) o->setActive(false);
        }
        return;
    }
    for (std::size_t i = 0; i < hideWhileDriving.size(); ++i)
        if (rl::SceneObject* o = hideWhileDriving[i].get(); o && i < wasActive_.size()) o->setActive(wasActive_[i]);
}

RL_COMPONENT(CarEntry, RL_FIELDS(reach, eye, hideWhileDriving), RL_OPERATIONS(Damage))

/*
 * Switches one rigid body between kinematic and dynamic through static calls, so callers need no
 * reference to the component; both calls end in hold, which finds the vehicle through the instance
 * that start recorded.
 */
#include "game/vehicles/AIVehicleStoping.h"

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"

void AIVehicleStoping::start() { instance = this; }

void AIVehicleStoping::StopVehicle() { hold(true); }

void AIVehicleStoping::ResumeVehicle() { hold(false); }

void AIVehicleStoping::hold(bool kinematic) {
    AIVehicleStoping* self = instance.get();
    if (!self) return;
    rl::SceneObject* vehicle = self->enemyVehicle.get();
    if (!vehicle) return;  // blown up and removed: nothing left to hold
    auto* body = vehicle->getComponent<rl::Rigidbody>();
    if (!body) {
        // The flag belongs to the instance, so repeated pauses log this once.
        if (!self->warned_) rl::Log::warn("\"{}\" AIVehicleStoping: \"{}\" has no rigid body to hold", self->object().name(), vehicle->name());
        self->warned_ = true;
        return;
    }
    body->setKinematic(kinematic);
}

RL_COMPONENT(AIVehicleStoping, RL_FIELDS(enemyVehicle))

#include "game/enemies/Turrets.h"

#include "engine/base/errors.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/required.h"
#include "game/enemies/soldier_support.h"

namespace {

// Where `point` lies in the space of `turret`'s parent: the space its local rotation turns
// in. Rest points and aim points may sit anywhere in the hierarchy.
rl::Vec3 inParentSpace(const rl::SceneObject& turret, rl::Vec3 point) {
    const rl::SceneObject* parent = turret.parent();
    return parent ? parent->inverseTransformPoint(point) : point;
}

// The local rotation that faces `point`, turning about the parent's up axis only.
rl::Quat headingToward(const rl::SceneObject& turret, const rl::SceneObject& point) {
    rl::Vec3 d = inParentSpace(turret, point.position()) - turret.localPosition();
    d.y = 0;
    return rl::lookRotation(d);
}
}  // namespace

// --- TankTurret ---

void TankTurret::start() {
    followPlayer = rl::findObject(objects::Target);
    cycle_.firstStartAt(rl::gameClock().time() + 2);
}

void TankTurret::restTurn() {
    const rl::Vec3 d = inParentSpace(object(), returnPosition->position()) - object().localPosition();
    const rl::Quat rest = rl::lookRotation(d);
    object().setLocalRotation(rl::slerp(object().localRotation(), rest, 4 * rl::gameClock().deltaTime()));
}

// Aim for the first 2 s, then a cycle every 4 s:
//   cycle start  the clock passed the cycle's start: next start in 4 s, rest from now on
//                ("StopEffect" at once, "StartEffect" 2.5 s later)
//   rest         fire held: turn toward returnPosition; "StartEffect" -> aim
//   aim          fire released: turn the world heading toward "Target" (no tilt); the next
//                cycle start -> rest
void TankTurret::frame() {
    const float now = rl::gameClock().time();
    if (const auto start = soldier::startCycle(*this, cycle_, now)) {
        if (start->wasResting) restTurn();
        return;
    }
    if (cycle_.held()) {
        restTurn();
        return;
    }
    const rl::Vec3 d = followPlayer->position() - object().position();
    const float heading = rl::toEuler(rl::lookRotation(d)).y;
    const rl::Quat aim = rl::angleAxis(heading, rl::kUp);
    object().setRotation(rl::slerp(object().rotation(), aim, 1.5f * rl::gameClock().deltaTime()));
}

// --- VehicleTurretRotate ---

void VehicleTurretRotate::start() {
    shots_ = ShotCadence(ShotCadence::kRifleGap);
    followPlayer = rl::findObject(objects::Target);
    particle->ChangeState(false);
}

void VehicleTurretRotate::PlayShootSound() {
    requiredComponent<rl::AudioSource>(object(), "AudioSource").playOneShot(shootSound);
}

void VehicleTurretRotate::restTurn() {
    object().setLocalRotation(rl::slerp(object().localRotation(), headingToward(object(), *returnPosition),
                                        3 * rl::gameClock().deltaTime()));
}

// A cycle every 8 s from the first frame:
//   cycle start  the clock passed the cycle's start: particles off, next start in 8 s, rest
//                from now on ("StopEffect" at once, "StartEffect" 3 s later)
//   rest         fire held: swing the heading back toward returnPosition; "StartEffect" -> aim
//   aim          fire released: turn toward "Target" (heading and elevation), particles on, a
//                shot sound every 2/15 s; the next cycle start -> rest
void VehicleTurretRotate::frame() {
    const float now = rl::gameClock().time();
    const float dt = rl::gameClock().deltaTime();
    if (const auto start = soldier::startCycle(*this, cycle_, now)) {
        particle->ChangeState(false);
        if (start->wasResting) restTurn();
        return;
    }
    if (cycle_.held()) {
        restTurn();
        return;
    }
    const rl::Vec3 d = inParentSpace(object(), followPlayer->position()) - object().localPosition();
    object().setLocalRotation(rl::slerp(object().localRotation(), rl::lookRotation(d), 1.5f * dt));
    particle->ChangeState(true);
    if (shots_.fire(now)) PlayShootSound();
}

RL_COMPONENT(TankTurret, RL_FIELDS(returnPosition, fireBullet), RL_OPERATIONS(StopEffect, StartEffect))
RL_COMPONENT(VehicleTurretRotate, RL_FIELDS(particle, returnPosition, shootSound), RL_OPERATIONS(StopEffect, StartEffect))

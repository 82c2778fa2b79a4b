#include "game/enemies/Enemy.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/random_range.h"

namespace {
constexpr float kGravity = -90;
constexpr float kFade = 0.3f;
// Standing on the ground the figure keeps pressing down this gently, so that each move
// touches the ground and the controller keeps calling it grounded.
}  // namespace

void Enemy::start() {
    if (!animation.get()) animation = getComponent<rl::ClipAnimation>();
    characterController = getComponent<rl::CharacterController>();
    if (rl::ClipAnimation* a = animation.get()) a->playQueued(rl::Name(IdlePose));
}

bool Enemy::GroundChecking() {
    const rl::Collider* collider = getComponent<rl::Collider>();
    if (!collider) return false;
    if (const rl::CharacterController* cc = characterController.get(); cc && cc->isGrounded()) return true;
    return rl::Physics::raycast(collider->bounds().center, rl::kDown, nullptr, DistanceToGround + 0.1f);
}

// Two states, drawn at each decision (the first frame, then every AiDelayMin..AiDelayMax s,
// with a fresh goal anywhere in the square):
//   0 run    run clip; the run direction eases toward the goal at Slip per second
//   1 stand  idle clip; no run
// Every frame, in either state, it turns toward the goal and moves, falling while it is off
// the ground. Only the next decision leaves a state.
void Enemy::frame() {
    const float dt = rl::gameClock().deltaTime();
    if (timethink <= 0) {
        const float x = randomRange(-PatolDistance, PatolDistance);
        const float z = randomRange(-PatolDistance, PatolDistance);
        targetPosition = {x, 0, z};
        timethink = randomRange(AiDelayMin, AiDelayMax);
        state = randomRange(0, 2);
    } else {
        timethink -= dt;
    }

    isGrounded = GroundChecking();

    const rl::Vec3 position = object().position();
    targetPosition.y = position.y;
    const rl::Vec3 toGoal = rl::normalizeSafe(targetPosition - position);
    // On the goal itself there is no way to face: keep the current heading.
    if (toGoal != rl::kZero3)
        object().setRotation(rl::nlerp(object().rotation(), rl::lookRotation(toGoal), 5 * dt));

    rl::ClipAnimation* clips = animation.get();
    if (state == 0) {
        if (clips) clips->crossFade(rl::Name(RunPose), kFade);
        moveDirection = rl::lerp(moveDirection, toGoal, Slip * dt);
    } else {
        if (clips) clips->crossFade(rl::Name(IdlePose), kFade);
        moveDirection = rl::kZero3;
    }

    // NOTE: the fall is scaled by Speed too (270 units/s² with the defaults), and the fall
    // speed is kept on landing, so walking off a ledge later drops at it at once.
    moveDirection.y = fallvelocity;
    characterController->move(rl::Vec3(moveDirection.x, fallvelocity, moveDirection.z) * Speed * dt);
    if (!isGrounded) fallvelocity += GravityMult * kGravity * dt;
}

void Enemy::describeState(nlohmann::json& out) const {
    out["state"] = state == 0 ? "run" : "stand";
    out["goal"] = rl::shortest(targetPosition);
    out["fallSpeed"] = rl::shortest(fallvelocity);
    out["grounded"] = isGrounded;
    out["thinkIn"] = rl::shortest(timethink);
}

RL_COMPONENT(Enemy, RL_FIELDS(GravityMult, Slip, animation, Speed, PatolDistance, AiDelayMax, AiDelayMin, footstepSound,
                              targetPosition, RunPose, IdlePose, DistanceToGround))

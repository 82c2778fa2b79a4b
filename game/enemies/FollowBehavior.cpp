#include "game/enemies/FollowBehavior.h"

#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/enemies/PatrolBehaviors.h"
#include "game/enemies/WanderBehavior.h"
#include "game/enemies/soldier_support.h"
#include "game/level/LevelLogic.h"

void FollowBehavior::start() {
    rl::ClipAnimation& animation = soldier::animation(*this);
    const rl::Name approach(soldier::clipOf(followApproachAnimation, "followApproachAnimation").name);
    animation.setWrapMode(approach, rl::WrapMode::Loop);
    animation.setWrapMode(rl::Name(soldier::clipOf(followIdleAnimation, "followIdleAnimation").name), rl::WrapMode::Loop);
    followTarget = &soldier::tagged(tags::Player);
    followPlayer = &soldier::tagged(tags::Target);
    followState = FollowBehaviorState::Moving;
    animation.play(approach);
    navAgent->speed = 7;
    navAgent->acceleration = 12;
    shots_ = ShotCadence(ShotCadence::kRifleGap);
    // Only one calm stage is switched off: wandering first.
    if (auto* wander = object().getComponent<WanderBehavior>()) wander->setEnabled(false);
    else if (auto* patrol = object().getComponent<PatrolBehavior>()) patrol->setEnabled(false);
}

rl::Vec3 FollowBehavior::GetDestination() const {
    rl::Vec3 p = followTarget->position();
    p.y = object().position().y;
    return p;
}

void FollowBehavior::PlayShootSound() { soldier::playShot(*this, shootSound); }

// Moving: agent released, facing the player, destination = the player; within
//   followApproachDistance -> Pausing (idle clip), the agent halted from the next frame.
// Pausing: agent halted, idle clip, a quick turn to the aim point, a shot sound every 2/15 s;
//   the first frame switches the particles on and schedules "PatrolOnAction" 1.5 s later,
//   which hands over to the PatrolActionBehavior. At a dead player it only stands and turns. A paused level switches the particles off and
//   halts the agent, nothing else.
void FollowBehavior::frame() {
    if (LevelLogic::gamePaused) {
        particle->ChangeState(false);
        navAgent->setStopped(true);
        return;
    }
    const float dt = rl::gameClock().deltaTime();
    if (followState == FollowBehaviorState::Moving) {
        if (rl::distance(object().position(), followTarget->position()) <= followApproachDistance) {
            followState = FollowBehaviorState::Pausing;
            soldier::animation(*this).crossFade(rl::Name(soldier::clipOf(followIdleAnimation, "followIdleAnimation").name), 0.2f);
            return;  // the agent is halted from the next frame on
        }
        navAgent->setStopped(false);
        object().setForward(GetDestination() - object().position());
        navAgent->setDestination(followTarget->position());
        return;
    }
    navAgent->setStopped(true);
    rl::ClipAnimation& animation = soldier::animation(*this);
    animation.stop(rl::Name(soldier::clipOf(followApproachAnimation, "followApproachAnimation").name));
    animation.crossFade(rl::Name(soldier::clipOf(followIdleAnimation, "followIdleAnimation").name), 0.2f);
    const rl::Quat aim = rl::lookRotation(followPlayer->position() - object().position());
    object().setRotation(rl::slerp(object().rotation(), aim, 5 * dt));
    if (soldier::playerDown(*followTarget)) {
        particle->ChangeState(false);
        return;
    }
    if (shots_.fire(rl::gameClock().time())) PlayShootSound();
    if (!startPatrolAction) {
        particle->ChangeState(true);
        startPatrolAction = true;
        invoke(operations::PatrolOnAction, 1.5f);
    }
}

void FollowBehavior::PatrolOnAction() {
    particle->ChangeState(false);
    soldier::own<PatrolActionBehavior>(*this, "PatrolActionBehavior").setEnabled(true);
    setEnabled(false);
}

void FollowBehavior::describeState(nlohmann::json& out) const {
    out["state"] = followState == FollowBehaviorState::Moving ? "Moving" : "Pausing";
    describeAgent(navAgent, out);
}

RL_COMPONENT(FollowBehavior,
             RL_FIELDS(followTarget, followApproachDistance, followTriggerDistance, speed, followApproachAnimation,
                       followIdleAnimation, navAgent, particle, shootSound, damage),
             RL_OPERATIONS(PatrolOnAction))

#include "game/enemies/PatrolBehaviors.h"

#include "engine/base/log.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/enemies/FollowBehavior.h"
#include "game/enemies/soldier_support.h"
#include "game/level/LevelLogic.h"

namespace {
const rl::Name kIdle{"Idle"};
constexpr float kArrival = 5;
}  // namespace

void PatrolSoldier::PlayRandomWalkAnimation() { soldier::crossFadeRandom(*this, patrolWalkAnimationList, "patrolWalkAnimationList"); }
void PatrolSoldier::PlayRandomIdleAnimation() { soldier::crossFadeRandom(*this, patrolIdleAnimationList, "patrolIdleAnimationList"); }

rl::Vec3 PatrolSoldier::GetCurrentDestination() const {
    return rl::checkedAt(patrolPoints, patrol_.pointIndex(), "patrolPoints")->position();
}

void PatrolSoldier::UpdateMovingToNextPatrolPoint() {
    const rl::Vec3 destination = GetCurrentDestination();
    if (rl::distance(object().position(), destination) < kArrival) {
        navAgent->setStopped(true);
        patrol_.arrive(delayAtPatrolPointMin, delayAtPatrolPointMax);
        PlayRandomIdleAnimation();
    } else {
        navAgent->setStopped(false);
        navAgent->setDestination(destination);
    }
}

void PatrolSoldier::UpdateWaitingForNextMove() {
    if (!patrol_.countDown(rl::gameClock().deltaTime())) return;
    patrol_.moveOn(static_cast<int>(patrolPoints.size()));
    PlayRandomWalkAnimation();
}

void PatrolSoldier::PlayShootSound() { soldier::playShot(*this, shootSound); }

void PatrolSoldier::start() {
    patrol_.restart();
    PlayRandomWalkAnimation();
    if (variant_.watches) return;  // the calm soldier carries no weapon
    if (variant_.aimsAtTarget) {
        followTarget = &soldier::tagged(tags::Player);
        followPlayer = &soldier::tagged(tags::Target);
    }
    particle->ChangeState(false);
    shots_ = ShotCadence(ShotCadence::kRifleGap);
    soldier::animation(*this).stop(kIdle);
    if (variant_.switchesFollowOff) soldier::own<FollowBehavior>(*this, "FollowBehavior").setEnabled(false);
}

void PatrolSoldier::fire() {
    UpdateWaitingForNextMove();
    PlayRandomIdleAnimation();  // a fresh idle clip every frame of the stay
    if (variant_.aimsAtTarget && soldier::playerDown(*followTarget)) {
        particle->ChangeState(false);
        return;
    }
    if (shots_.fire(rl::gameClock().time())) PlayShootSound();
    // Every frame of the stay with a clear line, the frame's share: the same per second at any
    // frame rate.
    if (variant_.damages) soldier::hurtOnSight(object(), *followTarget, damage);
    particle->ChangeState(true);
    const rl::Quat aim = rl::lookRotation(followPlayer->position() - object().position());
    object().setRotation(rl::slerp(object().rotation(), aim, 5 * rl::gameClock().deltaTime()));
}

// MovingToNextPatrolPoint: agent released, destination re-set; the firing variants draw a
//   fresh walk clip and keep the particles off. Within 5 of the point -> WaitingForNextMove
//   (agent halted, stay drawn, idle clip).
// WaitingForNextMove: the stay counts down; below 0 -> the next point in order,
//   MovingToNextPatrolPoint (walk clip). The firing variants fire on every frame of it: a
//   fresh idle clip, a shot sound every 2/15 s, damage on a clear line (the frame's share),
//   particles on, a quick turn to the aim point; at a dead player only the stay and the clip.
// Before either, the calm soldier looks for the player; the alerted one only freezes while
// the level is paused (particles off, agent halted).
void PatrolSoldier::frame() {
    if (variant_.honoursPause && LevelLogic::gamePaused) {
        particle->ChangeState(false);
        navAgent->setStopped(true);
        return;
    }
    if (variant_.watches) {
        // The calm soldier looks for the player every frame, before anything else.
        rl::SceneObject& player = soldier::tagged(tags::Player);
        if (rl::Collider* hit = soldier::sightHit(object(), player)) {
            rl::Log::debug("{}", hit->object().name());
            if (hit->object().compareTag(tags::Player)) soldier::own<FollowBehavior>(*this, "FollowBehavior").setEnabled(true);
        }
        if (patrol_.waiting()) UpdateWaitingForNextMove();
        else UpdateMovingToNextPatrolPoint();
        return;
    }
    if (patrol_.waiting()) {
        fire();
    } else {
        UpdateMovingToNextPatrolPoint();
        PlayRandomWalkAnimation();  // a fresh walk clip every frame of the walk
        particle->ChangeState(false);
    }
}

// The calm soldier carries no weapon: only the armed variants take the gun's fields.
void PatrolSoldier::describeState(nlohmann::json& out) const {
    out["state"] = patrol_.waiting() ? "WaitingForNextMove" : "MovingToNextPatrolPoint";
    out["patrolPoint"] = patrol_.pointIndex();
    describeAgent(navAgent, out);
}

RL_COMPONENT_BASE(PatrolSoldier, RL_FIELDS(patrolPoints, patrolWalkSpeed, patrolWalkAnimationList, patrolIdleAnimationList,
                                           delayAtPatrolPointMin, delayAtPatrolPointMax, navAgent))
RL_COMPONENT(PatrolActionBehavior, RL_BASE(PatrolSoldier), RL_FIELDS(particle, shootSound, damage))
RL_COMPONENT(PatrolActionBehaviorzzz, RL_BASE(PatrolSoldier), RL_FIELDS(particle, shootSound, damage))
RL_COMPONENT(ScenePatrolActionBehavior, RL_BASE(PatrolSoldier), RL_FIELDS(particle, followPlayer, shootSound))
RL_COMPONENT(PatrolBehavior, RL_BASE(PatrolSoldier))

#include "game/enemies/TowerSoliderAI.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/enemies/soldier_support.h"

namespace {
constexpr float kArrival = 0.5f;
}  // namespace

void TowerSoliderAI::PlayRandomWalkAnimation() { soldier::crossFadeRandom(*this, patrolWalkAnimationList, "patrolWalkAnimationList"); }
void TowerSoliderAI::PlayRandomIdleAnimation() { soldier::crossFadeRandom(*this, patrolIdleAnimationList, "patrolIdleAnimationList"); }

rl::Vec3 TowerSoliderAI::GetCurrentDestination() const {
    return rl::checkedAt(circuit->Waypoints(), patrol_.pointIndex(), "the route's Waypoints")->position();
}

void TowerSoliderAI::UpdateMovingToNextPatrolPoint() {
    const rl::Vec3 destination = GetCurrentDestination();
    object().setForward(destination - object().position());
    object().translate({0, 0, patrolWalkSpeed * rl::gameClock().deltaTime()});
    if (rl::distance(object().position(), destination) < kArrival) {
        patrol_.arrive(delayAtPatrolPointMin, delayAtPatrolPointMax);
        PlayRandomIdleAnimation();
    }
}

void TowerSoliderAI::UpdateWaitingForNextMove() {
    if (!patrol_.countDown(rl::gameClock().deltaTime())) return;
    patrol_.moveOn(static_cast<int>(circuit->Waypoints().size()));
    PlayRandomWalkAnimation();
}

void TowerSoliderAI::PlayShootSound() { soldier::playShot(*this, shootSound); }

void TowerSoliderAI::start() {
    shots_ = ShotCadence(ShotCadence::kTowerGap);
    patrol_.restart();
    PlayRandomWalkAnimation();
    followTarget = rl::findWithTag(tags::Player);
    followPlayer = rl::findWithTag(tags::Target);
}

void TowerSoliderAI::fire() {
    if (soldier::playerDown(*followTarget)) {
        particle->ChangeState(false);
        return;
    }
    if (shots_.fire(rl::gameClock().time())) PlayShootSound();
    soldier::hurtOnSight(object(), *followTarget, damage);
    particle->ChangeState(true);
    const rl::Quat aim = rl::lookRotation(followPlayer->position() - object().position());
    object().setRotation(rl::slerp(object().rotation(), aim, 5 * rl::gameClock().deltaTime()));
}

// MovingToNextPatrolPoint: face the destination, step along the forward axis, particles off;
//   within 0.5 of it -> WaitingForNextMove (stay drawn, idle clip).
// WaitingForNextMove: the stay counts down (below 0 -> next point, MovingToNextPatrolPoint,
//   walk clip); at points 0, 1 and 3 it fires: a shot sound every kTowerGap, damage on a
//   clear line (the frame's share), particles on, a quick turn to the aim point; at a dead
//   player it holds fire (particles off). No pause check.
void TowerSoliderAI::frame() {
    if (patrol_.waiting()) {
        UpdateWaitingForNextMove();
        // The index as the countdown left it: the frame a stay at point 2 ends fires at point 3.
        if (const int index = patrol_.pointIndex(); index == 0 || index == 1 || index == 3) fire();
    } else {
        UpdateMovingToNextPatrolPoint();
        particle->ChangeState(false);
    }
}

void TowerSoliderAI::describeState(nlohmann::json& out) const {
    out["state"] = patrol_.waiting() ? "WaitingForNextMove" : "MovingToNextPatrolPoint";
    out["patrolPoint"] = patrol_.pointIndex();
    out["destination"] = rl::shortest(GetCurrentDestination());
}

RL_COMPONENT(TowerSoliderAI,
             RL_FIELDS(patrolWalkSpeed, patrolWalkAnimationList, patrolIdleAnimationList, delayAtPatrolPointMin,
                       delayAtPatrolPointMax, circuit, shootSound, particle, damage))

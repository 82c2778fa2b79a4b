#include "game/enemies/StaticFireBehavior.h"

#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/tags.h"
#include "game/enemies/soldier_support.h"
#include "game/level/LevelLogic.h"

namespace {
constexpr float kFade = 0.2f;
}  // namespace

void StaticFireBehavior::start() {
    shots_ = ShotCadence(ShotCadence::kRifleGap);
    followTarget = rl::findWithTag(tags::Player);
    followPlayer = rl::findWithTag(tags::Target);
}

void StaticFireBehavior::PlayShootSound() { soldier::playShot(*this, shootSound); }

void StaticFireBehavior::restTurn() {
    const rl::Quat rest = rl::lookRotation(returnPosition->position() - object().position());
    object().setRotation(rl::slerp(object().rotation(), rest, 4 * rl::gameClock().deltaTime()));
}

// Phases, switched by the game clock and the cycle's own delayed calls:
//   cycle start  the clock passed the cycle's start: particles off, standing clip, next start
//                in 8 s, rest from now on ("StopEffect" at once, "StartEffect" 3 s later)
//   rest         fire held: turn toward returnPosition; "StartEffect" -> fire
//   fire         fire released: damage on a clear line (the frame's share), fire clip, turn
//                toward the aim point, particles on, a shot sound every 2/15 s; the next cycle
//                start -> rest. A dead player draws no fire: particles off, nothing else.
// A paused level only keeps the particles off.
void StaticFireBehavior::frame() {
    if (LevelLogic::gamePaused) {
        particle->ChangeState(false);
        return;
    }
    const float dt = rl::gameClock().deltaTime();
    const float now = rl::gameClock().time();

    if (const auto start = soldier::startCycle(*this, cycle_, now)) {
        // Held from here, the next frame cannot fire (and hurt) before the rest begins.
        particle->ChangeState(false);
        soldier::animation(*this).crossFade(rl::Name(soldier::clipOf(standingAnimation, "standingAnimation").name), kFade);
        if (start->wasResting) restTurn();
        return;
    }
    if (cycle_.held()) {
        restTurn();
        return;
    }

    if (soldier::playerDown(*followTarget)) {
        particle->ChangeState(false);
        return;
    }
    soldier::hurtOnSight(object(), *followTarget, damage);
    rl::ClipAnimation& animation = soldier::animation(*this);
    animation.stop(rl::Name(soldier::clipOf(standingAnimation, "standingAnimation").name));
    animation.crossFade(rl::Name(soldier::clipOf(fireAnimation, "fireAnimation").name), kFade);
    const rl::Quat aim = rl::lookRotation(followPlayer->position() - object().position());
    object().setRotation(rl::slerp(object().rotation(), aim, 0.5f * dt));
    particle->ChangeState(true);
    if (shots_.fire(now)) PlayShootSound();
}

void StaticFireBehavior::describeState(nlohmann::json& out) const {
    out["state"] = cycle_.held() ? "resting" : "firing";
}

RL_COMPONENT(StaticFireBehavior,
             RL_FIELDS(shootSound, followTarget, returnPosition, fireAnimation, standingAnimation, particle, damage),
             RL_OPERATIONS(StopEffect, StartEffect))

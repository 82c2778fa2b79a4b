#include "game/enemies/WanderBehavior.h"

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/render/debug_draw.h"
#include "engine/scene/register.h"
#include "game/core/tags.h"
#include "game/enemies/FollowBehavior.h"
#include "game/enemies/soldier_support.h"

void WanderBehavior::start() {
    basePosition = object().position();
    ChooseNextDestination();
    currentState = WanderingState::Moving;
    soldier::animation(*this).play(rl::Name(soldier::clipOf(wanderWalkAnimation, "wanderWalkAnimation").name));
}

void WanderBehavior::ChooseNextDestination() {
    // Around where the soldier started, not where it is: it never strays farther than the radius.
    const rl::Vec2 p = rl::Random::insideUnitCircle() * wanderRadius;
    currentDestination = {basePosition.x + p.x, object().position().y, basePosition.z + p.y};
}

void WanderBehavior::PlayRandomIdleAnimation() { soldier::crossFadeRandom(*this, wanderIdleAnimationList, "wanderIdleAnimationList"); }

// Every frame first: look for the player (on sight the FollowBehavior is switched on).
// Moving: destination re-set at the soldier's height; within 0.1 of it -> Pausing (pause
//   drawn, idle clip).
// Pausing: the pause counts down; at 0 or less -> a new destination, Moving, walk clip.
void WanderBehavior::frame() {
    rl::SceneObject& player = soldier::tagged(tags::Player);
    if (rl::Collider* hit = soldier::sightHit(object(), player)) {
        rl::Log::debug("{}", hit->object().name());
        if (hit->object().compareTag(tags::Player)) soldier::own<FollowBehavior>(*this, "FollowBehavior").setEnabled(true);
    }
    rl::DebugDraw::line(object().position(), currentDestination, rl::Vec4(1.0f));

    if (currentState == WanderingState::Moving) {
        currentDestination.y = object().position().y;
        navAgent->setDestination(currentDestination);
        if (rl::distance(object().position(), currentDestination) < 0.1f) {
            pauseTimeout = randomRange(wanderPauseTimeMin, wanderPauseTimeMax);
            currentState = WanderingState::Pausing;
            PlayRandomIdleAnimation();
        }
    } else {
        pauseTimeout -= rl::gameClock().deltaTime();
        // At 0 or less (the patrol soldier needs below 0).
        if (pauseTimeout <= 0) {
            ChooseNextDestination();
            currentState = WanderingState::Moving;
            soldier::animation(*this).crossFade(rl::Name(soldier::clipOf(wanderWalkAnimation, "wanderWalkAnimation").name), 0.2f);
        }
    }
}

void WanderBehavior::describeState(nlohmann::json& out) const {
    out["state"] = currentState == WanderingState::Moving ? "Moving" : "Pausing";
    out["home"] = rl::shortest(basePosition);
    out["pauseLeft"] = rl::shortest(pauseTimeout);
    describeAgent(navAgent, out);
}

RL_COMPONENT(WanderBehavior, RL_FIELDS(wanderRadius, wanderPauseTimeMin, wanderPauseTimeMax, speed, wanderWalkAnimation,
                                       wanderIdleAnimationList, navAgent))

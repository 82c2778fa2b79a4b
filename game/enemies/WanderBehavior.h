#pragma once
// A calm stage of the soldier alert chain: the soldier strolls between random points within
// `wanderRadius` of where it started, pausing at each with a random idle clip, and watches
// for the player every frame; on sight it switches its FollowBehavior on.
//
//   Moving   destination re-set every frame at the soldier's height;
//            within 0.1 of it -> Pausing (pause drawn, idle clip)
//   Pausing  the pause counts down; at 0 or less -> a new destination, Moving, walk clip
#include <cstdint>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/base/math.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/component.h"

enum class WanderingState : std::int32_t { Moving = 0, Pausing = 1 };

class WanderBehavior : public rl::Component {
public:
    float wanderRadius = 8;
    float wanderPauseTimeMin = 2;
    float wanderPauseTimeMax = 6;
    float speed = 2;  // not read: the agent's own speed applies
    rl::AnimationClipRef wanderWalkAnimation;
    std::vector<rl::AnimationClipRef> wanderIdleAnimationList;
    rl::Ref<rl::NavMeshAgent> navAgent;

    void start() override;
    void frame() override;

    WanderingState state() const { return currentState; }
    void describeState(nlohmann::json& out) const override;
    rl::Vec3 destination() const { return currentDestination; }
    rl::Vec3 home() const { return basePosition; }

private:
    void ChooseNextDestination();
    void PlayRandomIdleAnimation();

    rl::Vec3 basePosition{0.0f};
    rl::Vec3 currentDestination{0.0f};
    WanderingState currentState = WanderingState::Moving;
    float pauseTimeout = 0;
};

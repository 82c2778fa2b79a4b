#pragma once
// The chase of the soldier alert chain. Switched on by a calm soldier that sees the player (or
// by the first bullet of the run), it runs the soldier at the player on the navigation mesh,
// stops at `followApproachDistance`, turns to the player's aim point and fires for 1.5 s, then
// hands over to the soldier's PatrolActionBehavior.
//
//   Moving   agent released, facing the player, destination = the player (every frame);
//            within followApproachDistance -> Pausing (idle clip)
//   Pausing  agent halted, idle clip, turning to the aim point, shot sounds; the first frame
//            schedules the hand-over ("PatrolOnAction", 1.5 s) — never left by itself
#include <cstdint>

#include "engine/animation/clip_animation.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/shot_cadence.h"

enum class FollowBehaviorState : std::int32_t { Moving = 0, Pausing = 1 };

class FollowBehavior : public rl::Component {
public:
    rl::ObjectRef followTarget;  // the player; replaced at start
    float followApproachDistance = 5;
    float followTriggerDistance = 10;  // not read
    float speed = 4;                   // not read: the agent runs at 7
    rl::AnimationClipRef followApproachAnimation;
    rl::AnimationClipRef followIdleAnimation;
    rl::Ref<rl::NavMeshAgent> navAgent;
    rl::Ref<GunParticles> particle;
    rl::AudioClipRef shootSound;
    float damage = 0;  // not read: the patrol it hands over to deals the damage

    void start() override;
    void frame() override;
    void PatrolOnAction();  // run by name 1.5 s after the first pausing frame

    FollowBehaviorState state() const { return followState; }
    void describeState(nlohmann::json& out) const override;

private:
    rl::Vec3 GetDestination() const;
    void PlayShootSound();

    FollowBehaviorState followState = FollowBehaviorState::Moving;
    bool startPatrolAction = false;
    rl::ObjectRef followPlayer;  // the aim point ("Target")
    ShotCadence shots_;
};

#pragma once
// Soldiers that walk a closed loop of patrol points on the navigation mesh and stand a random
// time at each. Four variants share one implementation:
//   PatrolActionBehavior       the alerted soldier: fires at the player while standing, with
//                              damage on a clear line; freezes while the level is paused
//   PatrolActionBehaviorzzz    the same without the pause check and without switching the
//                              follower off
//   ScenePatrolActionBehavior  fires at a designer-set point, never damages
//   PatrolBehavior             the calm soldier: no weapon; alerts its FollowBehavior on sight
//
//   MovingToNextPatrolPoint  agent released, destination re-set every frame;
//                            within 5 of the point -> WaitingForNextMove (halted, stay drawn)
//   WaitingForNextMove       the stay counts down (firing variants fire);
//                            below 0 -> next point in order, MovingToNextPatrolPoint
#include <cstdint>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/patrol_loop.h"
#include "game/enemies/shot_cadence.h"

enum class PatrolActionBehaviorState : std::int32_t { MovingToNextPatrolPoint = 0, WaitingForNextMove = 1 };
using PatrolBehaviorState = PatrolActionBehaviorState;
using ScenePatrolActionBehaviorState = PatrolActionBehaviorState;

class PatrolSoldier : public rl::Component {
public:
    std::vector<rl::ObjectRef> patrolPoints;
    float patrolWalkSpeed = 2;  // not read: the agent's own speed applies
    std::vector<rl::AnimationClipRef> patrolWalkAnimationList;
    std::vector<rl::AnimationClipRef> patrolIdleAnimationList;
    float delayAtPatrolPointMin = 2;
    float delayAtPatrolPointMax = 5;
    rl::Ref<rl::NavMeshAgent> navAgent;
    rl::Ref<GunParticles> particle;
    rl::AudioClipRef shootSound;
    float damage = 0;  // per frame of fire at 60 frames per second; scaled by the frame time
    rl::ObjectRef followPlayer;  // the point turned to while firing

    void start() override;
    void frame() override;

    PatrolActionBehaviorState state() const { return patrol_.state(); }
    void describeState(nlohmann::json& out) const override;
    int pointIndex() const { return patrol_.pointIndex(); }

protected:
    // What sets the variants apart. A soldier that does not watch fires while it stands and
    // redraws its clip every frame; one that watches does neither.
    struct Variant {
        bool watches, honoursPause, switchesFollowOff, aimsAtTarget, damages;
    };
    explicit PatrolSoldier(Variant v) : variant_(v) {}

    void PlayRandomWalkAnimation();
    void PlayRandomIdleAnimation();
    rl::Vec3 GetCurrentDestination() const;
    void UpdateMovingToNextPatrolPoint();
    void UpdateWaitingForNextMove();
    void PlayShootSound();

    PatrolLoop<PatrolActionBehaviorState> patrol_;
    rl::ObjectRef followTarget;  // the player: the line of sight's end
    ShotCadence shots_;

private:
    void fire();
    Variant variant_;
};

class PatrolActionBehavior : public PatrolSoldier {
public:
    PatrolActionBehavior() : PatrolSoldier({.watches = false, .honoursPause = true, .switchesFollowOff = true, .aimsAtTarget = true, .damages = true}) {}
};

class PatrolActionBehaviorzzz : public PatrolSoldier {
public:
    PatrolActionBehaviorzzz() : PatrolSoldier({.watches = false, .honoursPause = false, .switchesFollowOff = false, .aimsAtTarget = true, .damages = true}) {}
};

class ScenePatrolActionBehavior : public PatrolSoldier {
public:
    ScenePatrolActionBehavior() : PatrolSoldier({.watches = false, .honoursPause = false, .switchesFollowOff = false, .aimsAtTarget = false, .damages = false}) {}
};

class PatrolBehavior : public PatrolSoldier {
public:
    PatrolBehavior() : PatrolSoldier({.watches = true, .honoursPause = false, .switchesFollowOff = false, .aimsAtTarget = false, .damages = false}) {}
};

#pragma once
// The tower soldier: walks the waypoints of a WaypointRoute in order by moving its own
// transform (no navigation mesh), stands a random time at each, and fires at the player while
// it stands at route points 0, 1 and 3. It faces and walks along the full three-dimensional
// direction to the next point, so it tilts toward points above or below it.
//
//   MovingToNextPatrolPoint  face the point, step forward; within 0.5 of it -> WaitingForNextMove
//                            (stay drawn, idle clip); particles off
//   WaitingForNextMove       the stay counts down; below 0 -> next point, MovingToNextPatrolPoint
//                            (walk clip); fires while the index is 0, 1 or 3
#include <cstdint>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/patrol_loop.h"
#include "game/enemies/shot_cadence.h"
#include "game/vehicles/WaypointRoute.h"

enum class PatrolTowerBehaviorState : std::int32_t { MovingToNextPatrolPoint = 0, WaitingForNextMove = 1 };

class TowerSoliderAI : public rl::Component {
public:
    float patrolWalkSpeed = 2;  // units per second
    std::vector<rl::AnimationClipRef> patrolWalkAnimationList;
    std::vector<rl::AnimationClipRef> patrolIdleAnimationList;
    float delayAtPatrolPointMin = 2;
    float delayAtPatrolPointMax = 5;
    rl::Ref<WaypointRoute> circuit;  // its Waypoints are the patrol points
    rl::AudioClipRef shootSound;
    rl::Ref<GunParticles> particle;
    float damage = 0;  // per frame of fire at 60 frames per second; scaled by the frame time

    void start() override;
    void frame() override;

    PatrolTowerBehaviorState state() const { return patrol_.state(); }
    void describeState(nlohmann::json& out) const override;
    int pointIndex() const { return patrol_.pointIndex(); }

private:
    void PlayRandomWalkAnimation();
    void PlayRandomIdleAnimation();
    rl::Vec3 GetCurrentDestination() const;
    void UpdateMovingToNextPatrolPoint();
    void UpdateWaitingForNextMove();
    void PlayShootSound();
    void fire();

    PatrolLoop<PatrolTowerBehaviorState> patrol_;
    ShotCadence shots_;  // the tower rifle's gap, from the start step
    rl::ObjectRef followTarget;  // the player: the line of sight's end
    rl::ObjectRef followPlayer;  // the aim point ("Target")
};

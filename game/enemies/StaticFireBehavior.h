#pragma once
// A soldier that holds one spot and fires at the player in a fixed 8-second cycle of the game
// clock: 3 s of rest turned toward a rest point, then 5 s of fire turned slowly toward the
// player's aim point, with damage on every frame of clear line to the player (its share of the
// 60-frames-per-second amount, so the same per second at any frame rate). It freezes
// while the level is paused (particles off); the clock-based cycle goes on underneath.
#include "engine/animation/clip_animation.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/fire_cycle.h"
#include "game/enemies/shot_cadence.h"

class StaticFireBehavior : public rl::Component {
public:
    rl::AudioClipRef shootSound;
    rl::ObjectRef followTarget;  // the player (line-of-sight end); replaced at start
    rl::ObjectRef returnPosition;  // turned toward while resting
    rl::AnimationClipRef fireAnimation;
    rl::AnimationClipRef standingAnimation;  // at the start of each cycle
    rl::Ref<GunParticles> particle;
    float damage = 0;  // per frame of fire at 60 frames per second; scaled by the frame time

    void start() override;
    void frame() override;

    // The cycle's own phase switches, run by name.
    void StopEffect() { cycle_.hold(); }
    void StartEffect() { cycle_.release(); }

    bool resting() const { return cycle_.held(); }
    void describeState(nlohmann::json& out) const override;

private:
    void PlayShootSound();
    void restTurn();

    ShotCadence shots_;
    FireCycle cycle_{8, 3};  // every 8 s from the first frame, 3 s of them resting
    rl::ObjectRef followPlayer;  // the aim point ("Target")
};

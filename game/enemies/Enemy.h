#pragma once
// A figure that roams the ground on a character controller instead of the navigation mesh.
// At random intervals it picks a random goal in a square around the world origin and decides
// at random whether to run toward it or stand; it turns toward the goal either way, plays a
// run or idle clip, and falls under its own gravity when it is off the ground. No weapon; it
// neither looks for the player nor reads the level flags.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/base/math.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/sound/audio.h"

class Enemy : public rl::Component {
public:
    float GravityMult = 1;
    float Slip = 10;  // how fast the run direction follows the goal direction, per second
    rl::Ref<rl::ClipAnimation> animation;  // unset: the object's own
    float Speed = 3;  // ground speed factor
    float PatolDistance = 200;  // half side of the square of goals around the world origin
    float AiDelayMax = 10;
    float AiDelayMin = 1;
    std::vector<rl::AudioClipRef> footstepSound;  // not read
    rl::Vec3 targetPosition{0.0f};  // the goal; replaced by the first decision
    std::string RunPose = "Run";
    std::string IdlePose = "Idle";
    float DistanceToGround = 0.1f;  // the ground probe reaches this much beyond 0.1

    void start() override;
    void frame() override;
    void describeState(nlohmann::json& out) const override;

    // Whether the figure stands on the ground: the controller's own flag, or something within
    // reach straight below the centre of its collider.
    bool GroundChecking();

    int decision() const { return state; }  // 0: run toward the goal, 1: stand
    float fallSpeed() const { return fallvelocity; }

private:
    float fallvelocity = 0;  // vertical speed, downward while airborne
    rl::Vec3 moveDirection{0.0f};
    std::int32_t state = 0;
    float timethink = 0;  // seconds to the next decision
    rl::Ref<rl::CharacterController> characterController;
    bool isGrounded = false;
};

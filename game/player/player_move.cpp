#include "game/player/player_move.h"

namespace playermove {

namespace {

// Up or down by the sign of "Vertical" alone: its size is normalised away.
void climb(State& s, const Input& in, const Tuning& t, Step& out) {
    out.mode = Mode::Climbing;
    s.airTime = 0;
    s.crouching = false;
    // `speed` is the last one chosen on foot.
    if (glm::length(in.localvelocity) / s.speed >= 0.1f) {
        out.events |= Footstep;
        out.gait = Gait::Climb;
    }
    const rl::Vec3 pull = glm::length(in.toLadder) > 0.05f ? glm::normalize(in.toLadder) : rl::kZero3;
    const rl::Vec3 targetDirection = rl::normalizeSafe(in.vertical * in.climbdirection) + pull;
    s.moveDirection = targetDirection * t.climbspeed;
}

void footsteps(const State& s, const Input& in, const Tuning& t, Step& out) {
    // `speed` is still the one chosen in the previous frame here.
    if (glm::length(in.localvelocity) / s.speed < 0.1f) {
        out.events |= StepsQuiet;
        return;
    }
    out.events |= Footstep;
    // NOTE: compared in this order, so a run speed equal to the crouch speed counts as running.
    out.gait = s.speed == t.runspeed ? Gait::Run : s.speed == t.crouchspeed ? Gait::Crouch : Gait::Walk;
}

void onGround(State& s, const Input& in, const Tuning& t, Headroom& headroom, Step& out) {
    out.mode = Mode::Grounded;
    s.airTime = 0;
    // Something close above the feet refuses both crouching and standing up.
    if (in.crouchPressed && headroom.roomAbove()) s.crouching = !s.crouching;
    out.capsuleHeight = s.crouching ? t.crouchHeight : t.normalHeight;
    s.canrun = s.canrun2 = s.canclimb = !s.crouching;
    s.cameranextposition = s.crouching ? t.cameralowposition : t.camerahighposition;

    if (in.jumpHeld && in.now > s.nextjump) {
        s.nextjump = in.now + t.jumpinterval;
        s.moveDirection.y = t.jumpHeight;
        out.events |= Jumped;
        // Stands up if there is room; the capsule follows on the next grounded frame.
        if (s.crouching && headroom.roomAbove()) s.crouching = false;
    }
    footsteps(s, in, t, out);
}

void inAir(State& s, const Input& in, const Tuning& t, float dt, Step& out) {
    out.mode = Mode::Airborne;
    s.airTime += dt;
    s.moveDirection.y -= t.gravity * dt;
    // The next jump waits from the last airborne frame.
    s.nextjump = in.now + t.jumpinterval;
    out.events |= StepsQuiet;
}

}  // namespace

Step step(State& s, const Input& in, const Tuning& t, float dt, Headroom& headroom) {
    Step out;
    if (in.onLadder && !in.grounded && s.canclimb) {
        climb(s, in, t, out);
    } else {
        const rl::Vec3 right{in.forward.z, 0, -in.forward.x};
        rl::Vec3 targetVelocity = rl::normalizeSafe(in.horizontal * right + in.vertical * in.forward);
        if (in.grounded)
            onGround(s, in, t, headroom, out);
        else
            inAir(s, in, t, dt, out);

        // Running needs the button and a forward speed above 0.5 already.
        s.running = in.runHeld && s.canrun && in.localvelocity.z > 0.5f && s.canrun2;
        s.speed = s.running ? t.runspeed : s.crouching ? t.crouchspeed : t.normalspeed;
        targetVelocity *= s.speed;
        s.moveDirection.x = targetVelocity.x;
        s.moveDirection.z = targetVelocity.z;
    }
    out.move = s.moveDirection * dt;
    return out;
}

Landing afterMove(State& s, bool grounded, float now, const Tuning& t) {
    Landing out;
    if (s.prevGrounded && !grounded) {
        out.events |= TookOff;
    } else if (!s.prevGrounded && grounded) {
        out.events |= Landed;
        if (s.airTime > t.falltreshold) {
            out.events |= LandedHard;
            out.damage = s.airTime * t.falldamage * 2;
        }
        if (now > s.nextcheck) out.events |= LandSound;
        s.nextcheck = now + 0.8f;
    }
    s.prevGrounded = grounded;
    return out;
}

}  // namespace playermove

/*
 * Turns mouse movement into rotation each frame: camerarotate keeps the pitch as a running total,
 * while playerrotate adds a yaw change to the heading the body already has. Both choose a
 * sensitivity by the shared aimed flag, scale the mouse by the assist's rate, then add the
 * assist's own turn. Recoil joins the same pitch total and shows at the next frame step.
 */
#include "game/player/look.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/player_values.h"

namespace {
// This frame's steer of the assist, or none.
AimAssist::Steer steerOf(const rl::Ref<AimAssist>& assist) {
    AimAssist* a = assist.get();
    // With no assist a default Steer comes back, so callers need no null check.
    return a ? a->steer() : AimAssist::Steer{};
}
}  // namespace

void camerarotate::start() { assist_ = getComponent<AimAssist>(); }

void camerarotate::frame() {
    rl::Input& input = rl::Engine::current().input();
    // Held, not pressed: the flag flips in every frame the key is down.
    if (input.key(inputs::KeyEscape)) stop = !stop;
    if (stop) {
        input.cursorLock = rl::CursorLock::Confined;
        input.cursorVisible = true;
    } else {
        input.cursorLock = rl::CursorLock::Locked;
    }
    // Overwritten every frame: tune aimSens and normalSens instead.
    sensitivityY = PlayerValues::aimed ? aimSens : normalSens;
    const AimAssist::Steer steer = steerOf(assist_);
    rotationY += input.axis(inputs::MouseY) * sensitivityY * smooth * (rl::gameClock().deltaTime() * speed) * steer.rate;
    rotationY += steer.pitch;
    // Clamped after mouse, assist and recoil are all in, so none can pass the limits: 72 becomes
    // 70.
    rotationY = std::clamp(rotationY, minimumY, maximumY);
    object().setLocalEulerAngles({-rotationY, object().localEulerAngles().y, 0});
}

// A recoil of 5 in a 0.02 s frame adds 2 degrees.
void camerarotate::dorecoil(float recoil) { rotationY += rl::gameClock().deltaTime() * recoil * 20; }

void playerrotate::start() { assist_ = object().getComponentInChildren<AimAssist>(true); }

void playerrotate::frame() {
    const rl::Input& input = rl::Engine::current().input();
    sensitivityX = PlayerValues::aimed ? aimSens : normalSens;
    const AimAssist::Steer steer = steerOf(assist_);
    rotationX = input.axis(inputs::MouseX) * sensitivityX * smooth * (rl::gameClock().deltaTime() * speed) * steer.rate;
    rotationX += steer.yaw;
    // Starts from the current yaw, so turns made elsewhere are kept.
    object().setLocalEulerAngles({0, object().localEulerAngles().y + rotationX, 0});
}

void camerarotate::describeState(nlohmann::json& out) const {
    out["pitch"] = rl::shortest(rotationY);  // positive looks up
    // What this look asks of the cursor each frame (Escape flips it).
    out["cursor"] = stop ? "confined" : "locked";
}

RL_COMPONENT(camerarotate, RL_FIELDS(minimumY, maximumY, aimSens, normalSens, speed, smooth))
RL_COMPONENT(playerrotate, RL_FIELDS(aimSens, normalSens, speed, smooth))

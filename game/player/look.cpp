#include "game/player/look.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/player_values.h"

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
    sensitivityY = PlayerValues::aimed ? aimSens : normalSens;
    rotationY += input.axis(inputs::MouseY) * sensitivityY * smooth * (rl::gameClock().deltaTime() * speed);
    rotationY = std::clamp(rotationY, minimumY, maximumY);
    object().setLocalEulerAngles({-rotationY, object().localEulerAngles().y, 0});
}

void camerarotate::dorecoil(float recoil) { rotationY += rl::gameClock().deltaTime() * recoil * 20; }

void playerrotate::frame() {
    const rl::Input& input = rl::Engine::current().input();
    sensitivityX = PlayerValues::aimed ? aimSens : normalSens;
    rotationX = input.axis(inputs::MouseX) * sensitivityX * smooth * (rl::gameClock().deltaTime() * speed);
    object().setLocalEulerAngles({0, object().localEulerAngles().y + rotationX, 0});
}

RL_COMPONENT(camerarotate, RL_FIELDS(minimumY, maximumY, aimSens, normalSens, speed, smooth))
RL_COMPONENT(playerrotate, RL_FIELDS(aimSens, normalSens, speed, smooth))

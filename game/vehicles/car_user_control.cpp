/*
 * Each frame turns the player's input into one Move call on the car that start() looked up on the
 * same object.
 */
#include "game/vehicles/car_user_control.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_names.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

void CarUserControl::start() { car_ = object().getComponent<vehicles::CarController>(); }

void CarUserControl::frame() {
    const rl::Input& input = rl::Engine::current().input();
    const float steer = input.axis(rl::inputs::Horizontal);
    const float v = input.axis(rl::inputs::Vertical);
    const float handbrake = input.button(rl::inputs::Jump) ? 1.0f : 0.0f;
    // The one axis splits by sign: -0.4 gives throttle 0 and footbrake 0.4.
    car_->Move(steer, std::max(v, 0.0f), std::max(-v, 0.0f), handbrake);
}

RL_COMPONENT(CarUserControl)

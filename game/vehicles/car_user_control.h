#pragma once
// The player's hands on a car: "Horizontal" steers, "Vertical" is the throttle forward and the
// brake (and reverse) backward, "Jump" pulls the handbrake. The keyboard, the gamepad and the
// on-screen controls all feed those names, so this reads nothing else.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "kits/vehicles/car_controller.h"

class CarUserControl : public rl::Component {
public:
    void start() override;
    void frame() override;

private:
    rl::Ref<vehicles::CarController> car_;
};

#pragma once
// Looking: playerrotate turns the body about the vertical axis from "Mouse X"; camerarotate
// tilts the camera pivot from "Mouse Y" within limits, takes the weapon's recoil kicks and
// switches the cursor between locked and confined with Escape. Both turn a third as fast
// while the aimed flag is set (with the default sensitivities). An aim assist on the camera
// (game/player/aim_assist.h) slows both and turns them after a soldier under the crosshair.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/player/aim_assist.h"

class camerarotate : public rl::Component {
public:
    float sensitivityY = 6;
    float minimumY = -70;
    float maximumY = 70;
    float rotationY = 0;  // accumulated pitch; positive looks up
    float aimSens = 2;
    float normalSens = 6;
    float speed = 1;
    float smooth = 0.5f;
    bool stop = false;  // true: cursor confined and visible; false: locked

    void start() override;
    void frame() override;
    // One shot's kick; clamped by the next frame step, never returned automatically.
    void dorecoil(float recoil);
    void describeState(nlohmann::json& out) const override;

private:
    rl::Ref<AimAssist> assist_;  // on this object, if the camera has one
};

class playerrotate : public rl::Component {
public:
    float sensitivityX = 6;
    float aimSens = 2;
    float normalSens = 6;
    float rotationX = 0;  // yaw change of this frame
    float speed = 1;
    float smooth = 0.5f;

    void start() override;
    void frame() override;

private:
    rl::Ref<AimAssist> assist_;  // on the camera under this body, if it has one
};

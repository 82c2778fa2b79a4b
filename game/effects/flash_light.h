#pragma once
// The flash of a blast: the object's light, at its set intensity when the object comes on,
// dies away over `duration` seconds of game time and then goes out. Each time the object is
// switched on again the flash starts over.
#include "engine/scene/component.h"

namespace rl {
class Light;
}

class FlashLight : public rl::Component {
public:
    float duration = 0.4f;

    void onEnable() override;
    void frame() override;

private:
    rl::Light* light_ = nullptr;
    float full_ = -1;  // the light's set intensity, read the first time
    float age_ = 0;
};

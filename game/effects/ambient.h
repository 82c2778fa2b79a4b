#pragma once
// Small scene components that give a level its atmosphere and hooks for other parts.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "kits/sniper/environment.h"  // the level's wind lives with the bullets that use it

namespace rl {
class Light;
}

// Turns its object's own material black `effectTime` seconds after it is first enabled (the
// explosive barrel chars itself and the vehicle this way).
class MaterialEffect : public rl::Component {
public:
    float effectTime = 0;
    void start() override;  // start runs once, and only once the component is enabled
    void ChangeMaterialColor();  // run by name, `effectTime` after start
};

// Makes the object's light flicker smoothly, from Perlin noise over game time.
class Lightflicker : public rl::Component {
public:
    float minFlickerIntensity = 0.5f;
    float maxFlickerIntensity = 2.5f;
    void start() override;
    void frame() override;

private:
    rl::Light* mylight = nullptr;
    float randomintensity = 0;  // this light's own place in the noise, so lights do not pulse in step
};

// The muzzle-effect hook enemy shooters switch on and off while they fire; shows nothing.
class GunParticles : public rl::Component {
public:
    void ChangeState(bool p_newState);
};


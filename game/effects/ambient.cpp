/*
 * Blackens a material once after a delay and reshapes a light's intensity every frame, each
 * finding the renderer or light on its own object when needed.
 */
#include "game/effects/ambient.h"

#include "engine/base/noise.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/random_range.h"
#include "game/core/required.h"

void MaterialEffect::start() { invoke(operations::ChangeMaterialColor, effectTime); }

void MaterialEffect::ChangeMaterialColor() {
    requiredComponent<rl::MeshRenderer>(object(), "MeshRenderer").color = {0, 0, 0, 1};
}

void Lightflicker::start() { randomintensity = randomRange(0.0f, 6.0f); }

void Lightflicker::frame() {
    // The clamp holds the noise within 0 to 1, so the intensity stays between the two bounds: with
    // 0.5 and 2.5, noise of 0.25 gives 1.0.
    const float noise = rl::clamp01(rl::perlinNoise(randomintensity, rl::gameClock().time()));
    mylight = &requiredComponent<rl::Light>(object(), "Light");
    mylight->intensity = minFlickerIntensity + (maxFlickerIntensity - minFlickerIntensity) * noise;
}

void GunParticles::ChangeState(bool p_newState) { (void)p_newState; }

// The delayed call goes by name, so ChangeMaterialColor has to stay listed here.
RL_COMPONENT(MaterialEffect, RL_FIELDS(effectTime), RL_OPERATIONS(ChangeMaterialColor))
RL_COMPONENT(Lightflicker, RL_FIELDS(minFlickerIntensity, maxFlickerIntensity))
RL_COMPONENT(GunParticles, RL_OPERATIONS(ChangeState))

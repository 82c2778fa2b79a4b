/*
 * Resets a light to full when enabled, then dims it each frame until it switches off.
 */
#include "game/effects/flash_light.h"

#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

void FlashLight::onEnable() {
    light_ = getComponent<rl::Light>();
    if (!light_) return;
    // Read once only, since a later enable would find the dimmed value.
    if (full_ < 0) full_ = light_->intensity;
    age_ = 0;
    light_->intensity = full_;
    light_->setEnabled(true);
}

void FlashLight::frame() {
    if (!light_ || !light_->enabled()) return;
    age_ += rl::gameClock().deltaTime();
    // Halfway through, this is 0.5, giving a quarter of full intensity; a zero duration ends at
    // once.
    const float left = duration > 0 ? 1 - age_ / duration : 0.0f;
    if (left <= 0) {
        light_->setEnabled(false);
        return;
    }
    // Quick at first, then a glow that fades out.
    light_->intensity = full_ * left * left;
}

RL_COMPONENT(FlashLight, RL_FIELDS(duration), RL_RANGE(duration, 0, 3600))

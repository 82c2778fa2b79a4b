/*
 * Runs the opacity fade that drawn interface elements share and declares the designer fields of
 * each component. A call records start, target and duration; the frame step then interpolates
 * until the time is used up.
 */
#include "engine/gui.h"

#include "engine/engine.h"
#include "engine/register.h"

namespace rl {

void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    alpha = clamp01(alpha);
    // Written as a negation so that a NaN duration also sets the opacity at once.
    if (!(duration > 0)) {
        fadeAlpha_ = alpha;
        fading_ = false;
        return;
    }
    fadeFrom_ = fadeAlpha_;
    fadeTo_ = alpha;
    fadeDuration_ = duration;
    fadeElapsed_ = 0;
    fadeUnscaled_ = ignoreTimeScale;
    fading_ = true;
    fadeStartFrame_ = Engine::exists() ? gameClock().frameCount() : -1;
}

void Graphic::frame() {
    if (!fading_) return;
    const GameClock& clock = gameClock();
    // The frame it was asked in has already used its time, whichever step came first.
    if (clock.frameCount() == fadeStartFrame_) return;
    fadeElapsed_ += fadeUnscaled_ ? clock.unscaledDeltaTime() : clock.deltaTime();
    // Landing on the target itself avoids overshoot: 1 to 0 over 2 s gives 0.75 after 0.5 s.
    if (fadeElapsed_ >= fadeDuration_) {
        fadeAlpha_ = fadeTo_;
        fading_ = false;
        return;
    }
    fadeAlpha_ = lerp(fadeFrom_, fadeTo_, fadeElapsed_ / fadeDuration_);
}

RL_COMPONENT(Canvas)
RL_COMPONENT(Text, RL_FIELDS(color, position, size, text, fontSize))
RL_COMPONENT(RawImage, RL_FIELDS(color, position, size, texture))
RL_COMPONENT(Image, RL_FIELDS(color, position, size, sprite, fillAmount))

}  // namespace rl

/*
 * Moves one audio source from clip to clip: FadeTo stores the request, frame moves the volume a
 * step at a time, and switchToPending swaps the clip once the old one is quiet, so awake must have
 * found the source before FadeTo runs.
 */
#include "kits/weapons/fading_audio.h"

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

void FadingAudioPlayer::awake() {
    if (auto* s = getComponent<rl::AudioSource>()) {
        source_ = s;
        s->volume = 0;
    }
}

bool FadingAudioPlayer::isPlaying() const {
    const rl::AudioSource* s = source_.get();
    return s && s->isPlaying();
}

rl::AudioClipRef FadingAudioPlayer::clip() const {
    const rl::AudioSource* s = source_.get();
    return s ? s->clip : nullptr;
}

void FadingAudioPlayer::FadeTo(const rl::AudioClipRef& clip, float volume, bool loop) {
    rl::AudioSource& s = *source_;
    if (!clip || clip == s.clip) return;
    pendingClip_ = clip;
    pendingVolume_ = volume;
    pendingLoop_ = loop;
    // A second request during a fade-out only replaces the pending values; the fade runs on from
    // the volume it has reached.
    if (s.enabled() && s.isPlaying()) fade_ = Fade::Out;
    else switchToPending();
}

void FadingAudioPlayer::switchToPending() {
    rl::AudioSource& s = *source_;
    s.clip = pendingClip_;
    s.loop = pendingLoop_;
    // The volume is left as it is, so after a fade-out the new clip rises from about the
    // threshold.
    fade_ = Fade::In;
    if (s.enabled()) s.play();
}

void FadingAudioPlayer::frame() {
    rl::AudioSource* s = source_.get();
    if (!s || !s->enabled()) return;
    const float step = fadeSpeed * rl::gameClock().deltaTime();
    if (fade_ == Fade::In) {
        if (s->volume < pendingVolume_) s->volume += step;
        else fade_ = Fade::None;
    } else if (fade_ == Fade::Out) {
        if (s->volume > fadeOutThreshold) s->volume -= step;
        else switchToPending();
    }
}

RL_COMPONENT(FadingAudioPlayer, RL_FIELDS(fadeSpeed, fadeOutThreshold))

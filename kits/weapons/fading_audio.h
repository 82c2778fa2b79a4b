#pragma once
// The weapon kit's fading audio player: it owns the audio source of its object (silent when
// made) and moves from one clip to the next by fading the playing one out to `fadeOutThreshold`
// and the next one in to its own volume, at `fadeSpeed` volume units per second of game time.
//
//   none        nothing to do
//   fading out  the volume falls each frame; at or below the threshold the pending clip
//               takes the source's place (fading in)
//   fading in   the volume rises each frame while below the pending volume; then none
//
// A request for no clip, or for the clip the source already has, is ignored. With the source
// not playing (or switched off) the pending clip takes its place at once. Fades move only while
// the source is switched on.
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/sound/audio.h"

class FadingAudioPlayer : public rl::Component {
public:
    float fadeSpeed = 0.5f;
    float fadeOutThreshold = 0.05f;

    enum class Fade { None, Out, In };

    void awake() override;
    void frame() override;

    void FadeTo(const rl::AudioClipRef& clip, float volume, bool loop);
    bool isPlaying() const;
    rl::AudioClipRef clip() const;
    Fade fade() const { return fade_; }

private:
    void switchToPending();

    rl::Ref<rl::AudioSource> source_;
    Fade fade_ = Fade::None;
    rl::AudioClipRef pendingClip_;
    float pendingVolume_ = 0;
    bool pendingLoop_ = false;
};

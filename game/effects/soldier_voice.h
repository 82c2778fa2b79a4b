#pragma once
// A soldier's own sounds, heard from where he stands: a footfall every `stride` metres he
// walks or runs (so the cadence follows his speed at any frame rate), a cry when a hit does
// not fell him, and, on the body he leaves, a death cry when it appears. Each sound is
// optional; an unset one stays silent.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/sound/audio.h"

class SoldierVoice : public rl::Component {
public:
    rl::AudioClipRef stepSound;
    rl::AudioClipRef painSound;
    rl::AudioClipRef deathSound;  // on the body: played once, when it appears
    float stride = 1.1f;          // metres between footfalls
    float volume = 1;

    void start() override;
    void frame() override;
    // Reached by the message "BulletHit": the cry waits for the frame step, by which time a
    // killing hit has removed the soldier (his body cries instead).
    void BulletHit(float damage);

private:
    float travelled_ = 0;
    bool hurt_ = false;
};

/*
 * Plays clips by keeping the playback state here and mirroring it to a back end. A source's play
 * and playOneShot record the sound first, ask AudioSystem::start for a voice id, then enlist the
 * source. frameBegin walks that list, moves each live source forward and drops those with nothing
 * sounding, so a source that resumes must enlist again. Sounds without a source sit in a list of
 * their own and are only aged until their clip's length. An id of 0 means the sound has no voice,
 * yet its time still runs.
 */
#include "engine/sound/audio.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/base/trace.h"
#include "engine/content/scene_file.h"
#include "engine/scene/object.h"
#include "engine/sound/mix.h"
#include "engine/scene/register.h"

namespace rl {
namespace {

// Null when no audio system exists, so callers test the result before use.
AudioBackend* backendNow() {
    AudioSystem* s = AudioSystem::current();
    return s ? &s->backend() : nullptr;
}

// Registration happens as a side effect of initialising this constant, which nothing reads.
[[maybe_unused]] const bool kAudioRegistered = EngineSystem::registerBuiltIn(
    300, [](Engine& engine) -> std::unique_ptr<EngineSystem> { return std::make_unique<AudioSystem>(engine); });

}  // namespace

// --- sources ---

AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      pitch(other.pitch),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      spatialBlend(other.spatialBlend),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance) {}

void AudioSource::start() {
    // Set even without playOnAwake, so turning that flag on later makes the next enable play.
    started_ = true;
    if (playOnAwake) play();
}

void AudioSource::onEnable() {
    // The first enable is followed by start, which plays.
    if (started_ && playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

bool AudioSource::canPlay() const { return isActiveAndEnabled(); }

VoiceSettings AudioSource::settings(const AudioClip& sounding, float volumeScale) const {
    VoiceSettings s;
    // The factors multiply: volume 0.5, a one-shot scale of 0.5 and a mix of 0.8 give 0.2. The
    // listener's volume is left out because frameBegin sends it separately.
    s.volume = volume * volumeScale * sounding.mix;
    s.pitch = pitch;
    s.loop = loop;
    s.spatialBlend = spatialBlend;
    s.position = object().position();
    s.minDistance = std::max(minDistance, sounding.near);
    s.maxDistance = maxDistance;
    return s;
}

// The flag keeps a source from being listed twice, which would advance it twice a frame. Without a
// system it stays false, so a later call can still enlist.
void AudioSource::enlist() {
    if (enlisted_) return;
    if (AudioSystem* s = AudioSystem::current()) {
        s->sources_.emplace_back(this);
        enlisted_ = true;
    }
}

// Leaves paused_ and the one-shots alone; callers that want those reset do it themselves.
void AudioSource::stopMain() {
    if (voice_)
        if (AudioBackend* b = backendNow()) b->stop(voice_);
    voice_ = 0;
    playing_ = false;
    playingClip_ = nullptr;
    time_ = 0;
}

void AudioSource::play() {
    if (!canPlay()) return;
    paused_ = false;
    // Runs before the clip test, so playing with a null clip still silences the previous one.
    stopMain();
    if (clip) {
        playing_ = true;
        playingClip_ = clip;
        AudioSystem* sys = AudioSystem::current();
        voice_ = sys ? sys->start(*clip, settings(*clip, 1)) : 0;
        if (Trace::on(TraceKind::Sound)) [[unlikely]]
            TraceEvent(TraceKind::Sound).text("object", object().name()).text("clip", clip->name).text("how", loop ? "loop" : "play");
    }
    if (isPlaying()) enlist();
}

void AudioSource::pause() {
    // One-shots are fire and forget: pausing holds the clip only, so a shot played just
    // before a pause is still heard.
    if (paused_ || !playing_) return;
    // time_ keeps its value. With no one-shots left, isPlaying turns false and the next unheld
    // frameBegin drops the source from the list.
    paused_ = true;
    if (AudioBackend* b = backendNow())
        if (voice_) b->pause(voice_);
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    if (AudioBackend* b = backendNow())
        if (voice_) b->resume(voice_);
    // The source may have left the list while paused; unlisted, its time would stand still.
    if (isPlaying()) enlist();
}

void AudioSource::stop() {
    stopMain();
    if (AudioBackend* b = backendNow())
        for (const Voice& v : oneShots_) b->stop(v.id);
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::playOneShot(const AudioClipRef& shot, float volumeScale) {
    if (!shot || !canPlay()) return;
    // Stores the scale, not the final volume: advance passes it through settings again, so a later
    // change of the source's volume reaches a shot already sounding.
    Voice v{shot, 0, volumeScale, 0};
    if (AudioSystem* sys = AudioSystem::current()) {
        VoiceSettings s = settings(*shot, volumeScale);
        // A shot ends at its clip's length even on a looping source, so the back end must not
        // repeat it.
        s.loop = false;
        v.id = sys->start(*shot, s);
    }
    oneShots_.push_back(std::move(v));
    if (Trace::on(TraceKind::Sound)) [[unlikely]]
        TraceEvent(TraceKind::Sound).text("object", object().name()).text("clip", shot->name).text("how", "oneShot");
    if (isPlaying()) enlist();
}

bool AudioSource::isPlaying() const {
    // Comparing the clips makes a swapped clip count as not playing at once, before advance gets
    // to stop it.
    return (!paused_ && playing_ && clip == playingClip_) || !oneShots_.empty();
}

void AudioSource::advance(float seconds) {
    AudioBackend* b = backendNow();
    // Another clip given to the source stops the one it was playing.
    if (playing_ && clip != playingClip_) stopMain();
    // Written as a negation so that NaN returns too, along with zero and negative time.
    if (!(seconds > 0)) return;
    const float step = seconds * std::fabs(pitch);

    if (playing_ && !paused_) {
        time_ += step;
        const float length = playingClip_->length;
        if (time_ >= length) {
            // Wrapping keeps the overshoot: at length 2, a time of 2.5 continues from 0.5. A
            // looping clip of length 0 stops instead.
            if (loop && length > 0) time_ = repeat(time_, length);
            else stopMain();
        }
        if (playing_ && voice_ && b) b->update(voice_, settings(*playingClip_, 1));
    }

    for (std::size_t i = 0; i < oneShots_.size();) {
        Voice& v = oneShots_[i];
        v.time += step;
        if (v.time >= v.clip->length) {
            // Must precede the erase, since v refers into the vector. The index then stays put,
            // because the next shot has moved into this place.
            if (b && v.id) b->stop(v.id);
            oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (b && v.id) {
            VoiceSettings s = settings(*v.clip, v.volume);
            s.loop = false;
            b->update(v.id, s);
        }
        ++i;
    }
}

// --- listener ---

void AudioListener::setVolume(float v) { volume_ = v >= 0.0f ? std::min(v, 1.0f) : 0.0f; }

void AudioListener::onEnable() {
    if (AudioSystem* s = AudioSystem::current()) s->listener_ = this;
}

void AudioListener::onDisable() {
    // Disabling an older listener must not unseat the one that replaced it.
    if (AudioSystem* s = AudioSystem::current())
        if (s->listener_.get() == this) s->listener_ = nullptr;
}

// --- positional one-shots ---

void playClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume) {
    AudioSystem* s = AudioSystem::current();
    if (!clip || !s) return;
    VoiceSettings settings;
    settings.volume = volume * clip->mix;
    settings.spatialBlend = 1;
    settings.position = position;
    // The default is 1, so a near of 0 leaves 1 and a near of 5 gives 5.
    settings.minDistance = std::max(settings.minDistance, clip->near);
    s->points_.push_back({clip, 0, s->start(*clip, settings)});
    if (Trace::on(TraceKind::Sound)) [[unlikely]]
        TraceEvent(TraceKind::Sound).none("object").text("clip", clip->name).text("how", "atPoint").point("position", position);
}

void playInterfaceClick() {
    AudioSystem* s = AudioSystem::current();
    if (!s) return;
    AudioClipRef clip;
    try {
        const Content& content = s->engine_.content();
        const std::string& name = MixTable::forFolder(content.dir()).click();
        if (name.empty()) return;
        clip = sounds(content).find(name);
    } catch (const LoadError&) {
        // The content's own loading reports the fault; a press still works without its click.
        return;
    }
    if (!clip) return;
    VoiceSettings settings;
    settings.volume = clip->mix;
    // The blend stays 0, so start compares clicks at the origin: a second one of the same clip in
    // a frame gets no voice.
    s->points_.push_back({clip, 0, s->start(*clip, settings), true});
    if (Trace::on(TraceKind::Sound)) [[unlikely]] TraceEvent(TraceKind::Sound).none("object").text("clip", clip->name).text("how", "interface");
}

AudioBackend::Voice AudioSystem::start(const AudioClip& clip, const VoiceSettings& settings) {
    // Sounds with a blend below 0.5 all compare at the origin, so for them the same clip counts as
    // a repeat wherever its sources stand. For positional ones, starts at x = 2.0 and 2.3 are 0.3
    // apart and the second returns 0; at 2.6 it would get its own voice.
    const Vec3 at = settings.spatialBlend >= 0.5f ? settings.position : kZero3;
    for (const Start& s : startedThisFrame_)
        if (s.clip == &clip && glm::length(s.position - at) < 0.5f) return 0;
    startedThisFrame_.push_back({&clip, at});
    ++voicesStarted_;
    return backend_->play(clip, 0, settings);
}

// --- the system ---

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<SilentAudioBackend>()) {
    current_ = this;
}

AudioSystem::~AudioSystem() {
    // A system made later may already have taken the place; it stays current.
    if (current_ == this) current_ = nullptr;
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    // What sounds on the old back end stops there; the model goes on, silent until replayed.
    for (const Ref<AudioSource>& ref : sources_)
        if (AudioSource* s = ref.get()) {
            if (s->voice_) backend_->stop(s->voice_);
            s->voice_ = 0;
            for (AudioSource::Voice& v : s->oneShots_) {
                if (v.id) backend_->stop(v.id);
                v.id = 0;
            }
        }
    for (PointVoice& p : points_) {
        if (p.id) backend_->stop(p.id);
        p.id = 0;
    }
    // The assignment destroys the old back end, so the stop calls above have to come first.
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

void AudioSystem::frameBegin() {
    // Opens a new window for the repeat test in start; left uncleared, a clip could not sound
    // again at the same spot.
    startedThisFrame_.clear();
    const float dt = engine_.clock().unscaledDeltaTime();
    const bool held = AudioListener::paused();
    AudioListener* listener = listener_.get();
    backend_->setListener(listener ? listener->object().position() : kZero3, listener ? listener->object().rotation() : kIdentity,
                          AudioListener::volume(), held);
    if (!held) {
        // Order does not matter (sources are independent), so a finished one is swapped out.
        for (std::size_t i = 0; i < sources_.size();) {
            AudioSource* s = sources_[i].get();
            if (s) {
                if (s->isActiveAndEnabled()) s->advance(dt);
                else s->stop();
            }
            // Tested after advance, which may just have ended the last sound. Clearing enlisted_
            // lets a later play list the source again, and i stays put so the entry swapped in
            // gets its turn this frame.
            if (!s || !s->isPlaying()) {
                if (s) s->enlisted_ = false;
                sources_[i] = sources_.back();
                sources_.pop_back();
                continue;
            }
            ++i;
        }
        for (std::size_t i = 0; i < points_.size();) {
            PointVoice& p = points_[i];
            // Plain unscaled time, as these voices keep the default pitch of 1.
            p.time += dt;
            if (p.time >= p.clip->length) {
                if (p.id) backend_->stop(p.id);
                points_[i] = std::move(points_.back());
                points_.pop_back();
                continue;
            }
            ++i;
        }
    }
    backend_->advance(held ? 0.0f : dt);
}

void AudioSystem::sceneLoaded(Scene&, ScenePreparation*) {
    // Positional one-shots belong to the scene that played them; an interface click does not.
    std::erase_if(points_, [&](const PointVoice& p) {
        if (p.keep) return false;
        if (p.id) backend_->stop(p.id);
        return true;
    });
}

// A new designer field belongs in the copy constructor as well, or spawned copies would start with
// its default.
RL_COMPONENT(AudioSource, RL_FIELDS(clip, volume, pitch, loop, playOnAwake, spatialBlend, minDistance, maxDistance),
             RL_RANGE(volume, 0, 10), RL_RANGE(pitch, 0, 10), RL_RANGE(spatialBlend, 0, 1), RL_RANGE(minDistance, 0, 100000),
             RL_RANGE(maxDistance, 0, 100000))
RL_COMPONENT(AudioListener)

}  // namespace rl

#pragma once
// Audio: clips from the content folder's sound catalogue, sources that play them, and the
// listener's global volume. Playback time advances on the unscaled clock times the pitch, on
// a device when there is one and on a silent back end otherwise, so "is it playing" answers
// the same headless as with sound.
//
// The model here is the truth: sources keep their own playback time, and the audio system
// advances every sounding source once per frame, in frameBegin, by the frame's unscaled time
// (so a clip started during frame N has sounded for frame N+1's time by that frame's steps).
// A back end (AudioBackend) only renders what the model says: it is told when voices start,
// pause, resume and stop, and gets each voice's settings every frame. The silent back end
// (headless runs, tests, machines without a sound device) renders nothing; the window plugs
// in OpenAL Soft (engine/openal) when a device opens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/sound_catalogue.h"
#include "engine/engine.h"
#include "engine/scene/component.h"

namespace rl {

class AudioClip {
public:
    std::string name;
    float length = 0;  // seconds
    int frequency = 44100;
    std::vector<float> samples;  // mono; may be empty headless
    // Its place in the mix (engine/sound/mix.h), set by the sound catalogue: a factor on every
    // play, and the distance within which a positional play is heard at full level (0: the
    // source's own).
    float mix = 1;
    float near = 0;
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSystem;
struct VoiceSettings;

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool playOnAwake = false;
    float spatialBlend = 0;  // 0: heard the same everywhere; 1: positional
    float minDistance = 1;
    float maxDistance = 500;

    AudioSource() = default;
    // A copy (spawning) takes the designer fields and starts silent.
    AudioSource(const AudioSource& other);

    // With playOnAwake: plays at start, and again each later time the source becomes live.
    void start() override;
    void onEnable() override;
    // Stops everything: a disabled source, or one on an inactive object, is silent.
    void onDisable() override;

    // Playing needs a live source (enabled, on an active object); otherwise these do nothing.
    void play();    // from the start of the clip
    void pause();   // holds the clip at its position; one-shots sound on
    void unPause();
    void stop();    // the clip and every one-shot; the position goes back to 0
    void playOneShot(const AudioClipRef& clip, float volumeScale = 1);
    // The clip (unless paused), or a one-shot, is sounding. Giving the source another
    // clip while it plays stops the one it was playing; play() starts the new one.
    bool isPlaying() const;
    float time() const { return time_; }
    bool isPaused() const { return paused_; }
    // One-shots still sounding.
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

    // Advances playback by `seconds` of unscaled time (times |pitch|): a clip that reaches its
    // end stops, or wraps when looping; one-shots end at theirs. Run by the audio system
    // once per frame.
    void advance(float seconds);

private:
    friend class AudioSystem;
    struct Voice {
        AudioClipRef clip;
        float time = 0;
        float volume = 1;
        std::uint32_t id = 0;  // the back end's voice
    };
    bool canPlay() const;
    void enlist();
    void stopMain();
    VoiceSettings settings(const AudioClip& sounding, float volumeScale) const;

    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    std::vector<Voice> oneShots_;
    AudioClipRef playingClip_;  // the clip play() started; another in `clip` stops it
    std::uint32_t voice_ = 0;  // the back end's voice of the clip
    bool enlisted_ = false;     // in the audio system's list of sounding sources
    bool started_ = false;      // start has run: later enables replay playOnAwake
};

class AudioListener : public Component {
public:
    // The global volume that applies to every sound, 0..1.
    static float volume() { return volume_; }
    static void setVolume(float v);  // clamped into [0, 1]; NaN counts as 0
    // While paused, no source advances and the back end holds every voice.
    static bool paused() { return paused_; }
    static void setPaused(bool p) { paused_ = p; }

    // The listener the back end hears through: the last one to become live.
    void onEnable() override;
    void onDisable() override;

private:
    static inline float volume_ = 1;
    static inline bool paused_ = false;
};

// A positional one-shot at a point of the world. Nothing is spawned into the scene; safe to
// call with a null clip or when no engine runs (then nothing happens). It ends with its clip
// or when another scene is loaded.
void playClipAtPoint(const AudioClipRef& clip, Vec3 position, float volume = 1);

// The interface's click (the mix's "click" sound of the running engine's content folder),
// heard the same everywhere. It sounds on through a scene load, since a press often loads
// one. Nothing happens without an engine, a mix or a click sound.
void playInterfaceClick();

// ---------------------------------------------------------------------------------------------
// Back ends

// How a voice should sound; sent when it starts and every frame after.
struct VoiceSettings {
    float volume = 1;  // the source's volume times any one-shot scale (not the listener's)
    float pitch = 1;
    bool loop = false;
    float spatialBlend = 0;
    Vec3 position{0.0f};
    float minDistance = 1;
    float maxDistance = 500;
};

// What renders sound. Voice ids are the back end's own; 0 means "none" and may be returned
// when it cannot play (the model plays on regardless). Calls for an id that already ended
// are ignored.
class AudioBackend {
public:
    using Voice = std::uint32_t;
    virtual ~AudioBackend() = default;
    // Starts `clip` `offset` seconds into it.
    virtual Voice play(const AudioClip& clip, float offset, const VoiceSettings& settings) = 0;
    virtual void update(Voice voice, const VoiceSettings& settings) = 0;
    virtual void pause(Voice voice) = 0;
    virtual void resume(Voice voice) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setListener(Vec3 position, Quat rotation, float volume, bool paused) = 0;
    // Once per frame, after the model has advanced by `seconds` (0 while the listener is paused).
    virtual void advance(float seconds) = 0;
};

// No device: renders nothing, writes nothing; voices are only counted out.
class SilentAudioBackend final : public AudioBackend {
public:
    Voice play(const AudioClip&, float, const VoiceSettings&) override { return ++last_; }
    void update(Voice, const VoiceSettings&) override {}
    void pause(Voice) override {}
    void resume(Voice) override {}
    void stop(Voice) override {}
    void setListener(Vec3, Quat, float, bool) override {}
    void advance(float) override {}

private:
    Voice last_ = 0;
};

// The engine's audio: advances every sounding source and positional one-shot in frameBegin.
// Reached with Engine::system<AudioSystem>() or AudioSystem::current().
class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The running engine's audio system; null when no engine runs.
    static AudioSystem* current() { return current_; }

    AudioBackend& backend() { return *backend_; }
    // Plugs in a device; null goes back to the silent back end. Voices already sounding stay
    // on the old one, which is told to stop them, and go on silently in the model.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    // Sources with something sounding (paused ones leave the list), and positional one-shots.
    int sourcesInPlay() const { return static_cast<int>(sources_.size()); }
    int pointVoices() const { return static_cast<int>(points_.size()); }
    // Voices given to the back end since the system was made: each start of a sound once.
    long voicesStarted() const { return voicesStarted_; }

    void frameBegin() override;
    void sceneLoaded(Scene& scene, ScenePreparation* prepared) override;

private:
    friend class AudioSource;
    friend class AudioListener;
    friend void playClipAtPoint(const AudioClipRef&, Vec3, float);
    friend void playInterfaceClick();
    struct PointVoice {
        AudioClipRef clip;
        float time = 0;
        AudioBackend::Voice id = 0;
        bool keep = false;  // sounds on through a scene load
    };
    struct Start {
        const AudioClip* clip;
        Vec3 position;
    };
    // Starts a voice on the back end, unless the same clip already started at the same place
    // in this frame: two parts of the game answering one event (a jump heard from two
    // sources) would otherwise sound it doubled. The model plays on either way.
    AudioBackend::Voice start(const AudioClip& clip, const VoiceSettings& settings);

    static inline AudioSystem* current_ = nullptr;
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<PointVoice> points_;
    std::vector<Start> startedThisFrame_;
    long voicesStarted_ = 0;
    Ref<AudioListener> listener_;
};

}  // namespace rl

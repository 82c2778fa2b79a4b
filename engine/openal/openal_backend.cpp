#include "engine/openal/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

namespace rl {
namespace {

// Where there is neither a card nor a sound server, opening the default device only fills
// standard error with ALSA's complaints; ask only where one may answer.
bool soundDeviceMayExist(std::string* why) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    auto exists = [&](const std::filesystem::path& p) { return std::filesystem::exists(p, ec); };
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER")) return true;  // chosen by hand
    if (exists("/dev/snd") || exists("/run/pulse/native") || exists("/var/run/pulse/native")) return true;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
        if (exists(std::filesystem::path(runtime) / "pulse" / "native")) return true;
    if (why) *why = "no sound card (/dev/snd) and no PulseAudio server";
    return false;
#else
    (void)why;
    return true;
#endif
}

// The world is left-handed, OpenAL right-handed: the same point has z negated.
void toAL(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// How wide a positional sound is: spread over 2 asin(r / d) of the listener's circle.
constexpr float kSourceRadius = 4.5f;

class OpenALBackend final : public AudioBackend {
public:
    OpenALBackend(ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT renderer)
        : device_(device), context_(context), render_(renderer) {
        select();
        // Gain falls as reference / distance beyond the near distance and stops falling at the far one.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        radius_ = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS") ? kSourceRadius : 0;
    }

    ~OpenALBackend() override {
        select();
        for (auto& [id, slot] : voices_) release(slot.source);
        if (!idle_.empty()) alDeleteSources(static_cast<ALsizei>(idle_.size()), idle_.data());
        for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    OpenALBackend(const OpenALBackend&) = delete;
    OpenALBackend& operator=(const OpenALBackend&) = delete;

    Voice play(const AudioClip& clip, float offset, const VoiceSettings& settings) override {
        if (clip.samples.empty() || clip.frequency <= 0) return 0;  // a clip made of nothing plays in the model only
        select();
        const ALuint buffer = bufferOf(clip);
        if (!buffer) return 0;
        // Where to begin: looping voices wrap, a one-off past its end has nothing to sound.
        const double length = static_cast<double>(clip.samples.size()) / clip.frequency;
        double start = std::isfinite(offset) && offset > 0 ? offset : 0.0;
        if (settings.loop) start = std::fmod(start, length);
        if (start >= length) return 0;

        const ALuint source = takeSource();
        if (!source) return 0;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        Slot slot{source, false, false};
        apply(slot, settings);
        alSourcef(source, AL_SEC_OFFSET, static_cast<ALfloat>(start));
        if (alGetError() != AL_NO_ERROR) {
            release(source);
            return 0;
        }
        if (++last_ == 0) ++last_;
        sync(voices_.emplace(last_, slot).first->second);
        return last_;
    }

    void update(Voice voice, const VoiceSettings& settings) override {
        if (Slot* slot = find(voice)) {
            select();
            apply(*slot, settings);
            sync(*slot);
        }
    }

    void pause(Voice voice) override {
        if (Slot* slot = find(voice)) {
            select();
            slot->paused = true;
            sync(*slot);
        }
    }

    void resume(Voice voice) override {
        if (Slot* slot = find(voice)) {
            select();
            slot->paused = false;
            sync(*slot);
        }
    }

    void stop(Voice voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        select();
        release(it->second.source);
        voices_.erase(it);
    }

    void setListener(Vec3 position, Quat rotation, float volume, bool paused) override {
        select();
        ALfloat at[3];
        toAL(position, at);
        alListenerfv(AL_POSITION, at);
        ALfloat orientation[6];
        toAL(rotation * Vec3(0, 0, 1), orientation);
        toAL(rotation * Vec3(0, 1, 0), orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, volume > 0 ? std::min(volume, 1.0f) : 0.0f);
        if (paused != held_) {
            held_ = paused;
            for (auto& [id, slot] : voices_) sync(slot);
        }
    }

    // The device mixes on its own thread; the model's time is not pushed onto it.
    void advance(float) override {}

    std::vector<float> render(int frames) {
        if (!render_ || frames <= 0) return {};
        select();
        std::vector<float> out(static_cast<std::size_t>(frames) * 2, 0.0f);
        render_(device_, out.data(), frames);
        return out;
    }

private:
    struct Slot {
        ALuint source;
        bool paused;     // by the model
        bool stillPitch; // pitch 0: the model's time stands, so the sound holds too
    };
    // A clip's samples as OpenAL holds them. The clip's address is the key; the rest tells a
    // clip apart from a later one that happens to reuse a freed clip's address.
    struct Buffer {
        ALuint id;
        const float* data;
        std::size_t count;
        int frequency;
        std::string name;
    };

    void select() {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    Slot* find(Voice voice) {
        auto it = voices_.find(voice);
        return it == voices_.end() ? nullptr : &it->second;
    }

    ALuint bufferOf(const AudioClip& clip) {
        auto it = buffers_.find(&clip);
        if (it != buffers_.end()) {
            const Buffer& b = it->second;
            if (b.data == clip.samples.data() && b.count == clip.samples.size() && b.frequency == clip.frequency && b.name == clip.name)
                return b.id;
            // A clip that went away: no voice holds its buffer any longer (stop detaches it).
            alDeleteBuffers(1, &it->second.id);
            buffers_.erase(it);
        }
        std::vector<std::int16_t> pcm(clip.samples.size());
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            const float s = clip.samples[i];
            pcm[i] = static_cast<std::int16_t>(std::lround((s >= -1.0f ? std::min(s, 1.0f) : -1.0f) * 32767.0f));
        }
        alGetError();
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (alGetError() != AL_NO_ERROR) return 0;
        alBufferData(id, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.frequency);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers_.emplace(&clip, Buffer{id, clip.samples.data(), clip.samples.size(), clip.frequency, clip.name});
        return id;
    }

    ALuint takeSource() {
        alGetError();
        if (!idle_.empty()) {
            const ALuint source = idle_.back();
            idle_.pop_back();
            return source;
        }
        ALuint source = 0;
        alGenSources(1, &source);
        // NOTE: the device has a fixed number of voices; past it this one is heard nowhere.
        return alGetError() == AL_NO_ERROR ? source : 0;
    }

    // Back to the pool, silent and holding nothing, so its clip's buffer may go.
    void release(ALuint source) {
        alSourceStop(source);
        alSourceRewind(source);
        alSourcei(source, AL_BUFFER, 0);
        idle_.push_back(source);
    }

    void apply(Slot& slot, const VoiceSettings& s) {
        const ALuint src = slot.source;
        alSourcef(src, AL_GAIN, s.volume > 0 ? s.volume : 0.0f);
        const float pitch = std::isfinite(s.pitch) ? std::fabs(s.pitch) : 0.0f;
        slot.stillPitch = !(pitch > 0);
        if (pitch > 0) alSourcef(src, AL_PITCH, pitch);
        alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        if (s.spatialBlend >= 0.5f) {
            ALfloat at[3];
            toAL(s.position, at);
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcefv(src, AL_POSITION, at);
            const float nearest = std::max(s.minDistance, 0.01f);
            alSourcef(src, AL_REFERENCE_DISTANCE, nearest);
            alSourcef(src, AL_MAX_DISTANCE, std::max(s.maxDistance, nearest));
            alSourcef(src, AL_ROLLOFF_FACTOR, 1.0f);
            // A sound is a body, not a point: near ones spread over both ears and only far
            // ones narrow to where they are. A point to one side is silent in the other ear,
            // which on headphones reads as a fault rather than as a direction.
            if (radius_ > 0) alSourcef(src, AL_SOURCE_RADIUS, radius_);
        } else {
            // Heard the same everywhere: at the listener, and no fall-off.
            const ALfloat here[3] = {0, 0, 0};
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSourcefv(src, AL_POSITION, here);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }

    // Plays or holds the source as the voice and the listener say. A source that already ran
    // to its end stays ended: playing it again would start the clip over.
    void sync(Slot& slot) {
        ALint state = AL_INITIAL;
        alGetSourcei(slot.source, AL_SOURCE_STATE, &state);
        const bool sounding = !held_ && !slot.paused && !slot.stillPitch;
        if (sounding) {
            if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(slot.source);
        } else if (state == AL_PLAYING) {
            alSourcePause(slot.source);
        }
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;  // loopback devices only
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    std::unordered_map<Voice, Slot> voices_;
    std::vector<ALuint> idle_;
    Voice last_ = 0;
    bool held_ = false;  // the listener is paused
    float radius_ = 0;   // metres; 0 where the library cannot spread a source
};

}  // namespace

std::unique_ptr<AudioBackend> makeOpenALBackend(std::string* why) {
    if (!soundDeviceMayExist(why)) return nullptr;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (why) *why = "the default sound device does not open";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        if (why) *why = "the default sound device opens but takes no mixing context";
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenALBackend>(device, context, nullptr);
}

std::unique_ptr<AudioBackend> makeOpenALLoopbackBackend(int frequency, std::string* why) {
    auto fail = [&](const char* reason) -> std::unique_ptr<AudioBackend> {
        if (why) *why = reason;
        return nullptr;
    };
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return fail("the OpenAL library has no loopback device (ALC_SOFT_loopback)");
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) return fail("the OpenAL library lists a loopback device but lacks its functions");
    ALCdevice* device = open(nullptr);
    if (!device) return fail("the loopback device does not open");
    if (!supported(device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        return fail("the loopback device cannot mix stereo floats at that frequency");
    }
    // Plain stereo panning, no head-related filters: left is left and right is right.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, frequency,
                                 ALC_HRTF_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return fail("the loopback device takes no mixing context");
    }
    return std::make_unique<OpenALBackend>(device, context, render);
}

std::vector<float> renderOpenALLoopback(AudioBackend& backend, int frames) {
    auto* openal = dynamic_cast<OpenALBackend*>(&backend);
    return openal ? openal->render(frames) : std::vector<float>{};
}

}  // namespace rl

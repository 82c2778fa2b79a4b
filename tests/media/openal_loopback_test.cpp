// Sound through OpenAL Soft, heard on a loopback device that mixes into memory: voices sound,
// hold, stop and follow the global volume; positional voices come from the side they are on.
// Without the loopback extension (an OpenAL build that lacks it) these tests skip.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/openal/openal_backend.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// Both the tone clip and the loopback device use this rate, so at pitch 1 a second of clip fills a
// second of rendered frames.
constexpr int kRate = 44100;
// In frames: 44100 / 20 = 2205, about 22 cycles of the 441 Hz tone, enough for a steady reading.
constexpr int kChunk = kRate / 20;  // 50 ms of mixing

// A steady tone: every stretch of it as loud as the next, and no fade at its ends.
AudioClipRef toneClip(float seconds = 2) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->length = seconds;
    clip->frequency = kRate;
    // Rounded, since a float product just under a whole number would lose a sample if cut off: 0.1
    // s gives 4410 samples.
    clip->samples.resize(static_cast<std::size_t>(std::lround(seconds * kRate)));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 441 * static_cast<double>(i) / kRate));
    return clip;
}

// Root mean square level of each channel. both() is their sum, not their mean, and the thresholds
// below are compared with that sum.
struct Loudness {
    double left = 0, right = 0;
    double both() const { return left + right; }
};

// Expects interleaved stereo, left sample first, and at least one frame: an empty buffer would
// divide zero by zero.
Loudness loudness(const std::vector<float>& frames) {
    Loudness l;
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
        l.left += static_cast<double>(frames[i]) * frames[i];
        l.right += static_cast<double>(frames[i + 1]) * frames[i + 1];
    }
    // Two floats make one frame, so each channel is averaged over half the buffer's size.
    const double n = static_cast<double>(frames.size() / 2);
    l.left = std::sqrt(l.left / n);
    l.right = std::sqrt(l.right / n);
    return l;
}

// Gives null when the loopback device cannot be had, with the reason in `why` for the skip
// message.
std::unique_ptr<AudioBackend> loopbackOrSkipReason(std::string& why) { return makeOpenALLoopbackBackend(kRate, &why); }

class OpenALLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        backend_ = loopbackOrSkipReason(why);
        // GTEST_SKIP also returns from SetUp, so the listener call below never meets a null back
        // end, and the test's body does not run.
        if (!backend_) GTEST_SKIP() << why;
        backend_->setListener(kZero3, kIdentity, 1, false);
    }
    // Every call moves the mixer on by 50 ms, so the tests also call it just to let time pass and
    // throw the result away.
    Loudness hear() { return loudness(renderOpenALLoopback(*backend_, kChunk)); }

    std::unique_ptr<AudioBackend> backend_;
};

// A level between the two thresholds counts as neither heard nor silent and fails either check.
constexpr double kAudible = 0.01;
constexpr double kSilent = 1e-4;

TEST_F(OpenALLoopback, AVoiceSoundsHoldsAndStops) {
    // The two-second tone must outlast the steps: after play come 21 chunks, two of them at double
    // pitch, which use at most 23 * 50 ms = 1.15 s of it. Silence in a step is then never the clip
    // running out.
    AudioClipRef clip = toneClip();
    EXPECT_LT(hear().both(), kSilent) << "nothing plays yet";
    const AudioBackend::Voice voice = backend_->play(*clip, 0, VoiceSettings{});
    // Voice 0 stands for "nothing was started", so it must not be handed to the steps below.
    ASSERT_NE(voice, 0u);
    EXPECT_GT(hear().both(), kAudible);

    struct Step {
        const char* what;
        void (*act)(AudioBackend&, AudioBackend::Voice);
        bool audible;
    };
    // The steps act on one voice in this order. Each silencing step but the stop is undone by the
    // next one, so every silence has a single cause; the last row shows that resume cannot bring
    // back a stopped voice.
    const Step steps[] = {
        {"paused", [](AudioBackend& b, AudioBackend::Voice v) { b.pause(v); }, false},
        {"resumed", [](AudioBackend& b, AudioBackend::Voice v) { b.resume(v); }, true},
        {"listener paused", [](AudioBackend& b, AudioBackend::Voice) { b.setListener(kZero3, kIdentity, 1, true); }, false},
        {"listener resumed", [](AudioBackend& b, AudioBackend::Voice) { b.setListener(kZero3, kIdentity, 1, false); }, true},
        {"global volume 0", [](AudioBackend& b, AudioBackend::Voice) { b.setListener(kZero3, kIdentity, 0, false); }, false},
        {"global volume 1", [](AudioBackend& b, AudioBackend::Voice) { b.setListener(kZero3, kIdentity, 1, false); }, true},
        {"pitch 0", [](AudioBackend& b, AudioBackend::Voice v) { b.update(v, VoiceSettings{.pitch = 0}); }, false},
        {"pitch 2", [](AudioBackend& b, AudioBackend::Voice v) { b.update(v, VoiceSettings{.pitch = 2}); }, true},
        {"stopped", [](AudioBackend& b, AudioBackend::Voice v) { b.stop(v); }, false},
        {"resumed after the stop", [](AudioBackend& b, AudioBackend::Voice v) { b.resume(v); }, false},
    };
    for (const Step& step : steps) {
        step.act(*backend_, voice);
        hear();  // the mixer fades over a few milliseconds
        // Only this second chunk is measured, after the fade has run out in the one before.
        const double level = hear().both();
        if (step.audible) EXPECT_GT(level, kAudible) << step.what;
        else EXPECT_LT(level, kSilent) << step.what;
    }
}

TEST_F(OpenALLoopback, AOneOffEndsWithItsClipAndALoopGoesOn) {
    // 0.1 s is two chunks long, so both voices sound through the whole of the first chunk.
    AudioClipRef clip = toneClip(0.1f);
    backend_->play(*clip, 0, VoiceSettings{});
    backend_->play(*clip, 0, VoiceSettings{.loop = true});
    // No mixing happens between the two play calls, so the voices run in step and their levels add
    // up.
    const double both = hear().both();
    // Chunks two to five pass unheard; the sixth, from 0.25 s to 0.3 s, lies well past the end of
    // the one-off.
    for (int i = 0; i < 4; ++i) hear();
    // The tolerance accepts 0.35 to 0.65 of the first level, so silence (the loop ended too) and
    // the full level (the one-off still sounding) both fail.
    EXPECT_NEAR(hear().both(), both / 2, both * 0.15) << "the one-off has ended, the loop sounds on";
    EXPECT_EQ(backend_->play(*clip, 0.2f, VoiceSettings{}), 0u) << "a one-off started past its end has nothing to sound";
    EXPECT_EQ(backend_->play(AudioClip{}, 0, VoiceSettings{}), 0u) << "a clip without samples";
}

// The world is left-handed (+X right, +Z forward): a voice to the listener's right must be
// louder on the right, however the listener turns.
TEST_F(OpenALLoopback, APositionalVoiceComesFromItsSide) {
    struct Case {
        const char* what;
        Vec3 voiceAt;
        Quat listener;
        bool rightLouder;
    };
    // The same turn takes the listener's right from +X to -Z, which decides the sides in the cases
    // below.
    const Quat turnedRight = glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0));  // now facing +X
    const Quat turnedAround = glm::angleAxis(glm::radians(180.0f), Vec3(0, 1, 0));
    // The turned cases are there to catch a listener rotation that is ignored or applied the wrong
    // way round: the last one has the voice of the first and expects the opposite side.
    const Case cases[] = {
        {"to the right", {5, 0, 0}, kIdentity, true},
        {"to the left", {-5, 0, 0}, kIdentity, false},
        {"at +Z, listener facing +X: on its left", {0, 0, 5}, turnedRight, false},
        {"at -Z, listener facing +X: on its right", {0, 0, -5}, turnedRight, true},
        {"to the right, listener turned around", {5, 0, 0}, turnedAround, false},
    };
    AudioClipRef clip = toneClip();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend_->setListener(kZero3, c.listener, 1, false);
        const AudioBackend::Voice voice = backend_->play(*clip, 0, VoiceSettings{.spatialBlend = 1, .position = c.voiceAt});
        // Lets the start of the voice pass before measuring.
        hear();
        const Loudness l = hear();
        backend_->stop(voice);
        // Lets the stopped voice fade out, or its tail would leak into the next case.
        hear();
        EXPECT_GT(l.both(), kAudible);
        // Half as loud again is asked for, so a slight imbalance between the channels does not
        // pass as a direction.
        if (c.rightLouder) EXPECT_GT(l.right, l.left * 1.5);
        else EXPECT_GT(l.left, l.right * 1.5);
    }
}

TEST_F(OpenALLoopback, FarVoicesAreQuieterAndUnplacedOnesAreNot) {
    AudioClipRef clip = toneClip();
    // Measures a voice on its own: start, drop one chunk, measure the next, stop and drop another,
    // so that no call hears the one before.
    auto level = [&](VoiceSettings s) {
        const AudioBackend::Voice voice = backend_->play(*clip, 0, s);
        hear();
        const double l = hear().both();
        backend_->stop(voice);
        hear();
        return l;
    };
    const double nearLevel = level({.spatialBlend = 1, .position = {0, 0, 2}, .minDistance = 1});
    const double farLevel = level({.spatialBlend = 1, .position = {0, 0, 20}, .minDistance = 1});
    const double flatNear = level({.spatialBlend = 0, .position = {0, 0, 2}});
    const double flatFar = level({.spatialBlend = 0, .position = {0, 0, 200}});
    // Ten times the distance must take away at least 70% of the level; the exact falloff curve is
    // left open.
    EXPECT_LT(farLevel, nearLevel * 0.3);
    EXPECT_NEAR(flatFar, flatNear, flatNear * 0.05) << "spatialBlend 0 sounds the same everywhere";
}

// Without a sound card (as on a build machine) the default device gives a one-line reason,
// and the engine keeps its silent back end.
TEST(OpenALDevice, OpensOrSaysWhyNotInOneLine) {
    std::string why;
    std::unique_ptr<AudioBackend> device = makeOpenALBackend(&why);
    if (device) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

// The engine's own audio system on the loopback device: a source played in a frame is heard.
TEST(OpenALLoopbackEngine, AnAudioSourceIsHeardThroughTheDevice) {
    std::string why;
    std::unique_ptr<AudioBackend> device = loopbackOrSkipReason(why);
    if (!device) GTEST_SKIP() << why;
    // The audio system takes ownership below, so this plain pointer is good only as long as the
    // engine holds that back end.
    AudioBackend* ear = device.get();
    Engine engine(EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    engine.system<AudioSystem>().setBackend(std::move(device));
    AudioSource& source = engine.scene().createObject(Name("Speaker")).addComponent<AudioSource>();
    source.clip = sounds(engine.content()).find("walkloop");
    source.loop = true;
    engine.step(kFrame);
    // Having a clip and stepping a frame must not sound the source; only play() does.
    EXPECT_LT(loudness(renderOpenALLoopback(*ear, kChunk)).both(), kSilent);
    source.play();
    engine.step(kFrame);
    // A whole second is rendered here because footsteps have gaps, and a 50 ms chunk could fall
    // into one.
    EXPECT_GT(loudness(renderOpenALLoopback(*ear, kRate)).both(), kAudible) << "a second of footsteps";
    source.stop();
    // The stop is heard without another engine step; this chunk only takes up the fade.
    renderOpenALLoopback(*ear, kChunk);
    EXPECT_LT(loudness(renderOpenALLoopback(*ear, kChunk)).both(), kSilent);
}

}  // namespace
}  // namespace rl::test

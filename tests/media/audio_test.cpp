// Audio sources on the silent back end: playback time on the unscaled clock times the pitch,
// ends and loops, pause, one-shots, stop, live-ness, the listener, and a plugged-in back end.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

using Audio = MediaFixture;

// One run of the clip: the pitch, how many frames of 1/60 s pass, and whether it should still
// sound after them.
struct Timing {
    float pitch;
    int frames;
    bool playing;
};

TEST_F(Audio, PlaybackRunsOnFrameTimeTimesPitchAndStopsAtTheClipsEnd) {
    // A 0.5 s clip: sounding through its length divided by the pitch, silent after it.
    const Timing cases[] = {
        {1.0f, 27, true},   // 0.45 s
        {1.0f, 33, false},  // 0.55 s
        {2.0f, 12, true},   // 0.2 s of frames, 0.4 s of clip
        {2.0f, 18, false},  // 0.3 s of frames, 0.6 s of clip
        {0.5f, 54, true},   // 0.9 s of frames, 0.45 s of clip
        {0.5f, 66, false},  // 1.1 s of frames, 0.55 s of clip
    };
    // The clip ends after 30 frames at pitch 1, 15 at pitch 2 and 60 at pitch 0.5. The counts in
    // the table stay at least three frames away from those ends, so float rounding cannot decide a
    // case.
    for (const Timing& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << ", " << c.frames << " frames");
        AudioSource& s = source(madeClip(0.5f));
        s.pitch = c.pitch;
        s.play();
        frames(c.frames);
        EXPECT_EQ(s.isPlaying(), c.playing);
        // time() is the place in the clip, not the time elapsed: 12 frames at pitch 2 give 12 / 60
        // * 2 = 0.4 s.
        if (c.playing) EXPECT_NEAR(s.time(), c.frames * kFrame * c.pitch, 1e-4f);
        else EXPECT_EQ(s.time(), 0.0f) << "a clip that ended goes back to its start";
        // Removed so that the source of one case does not play on into the next.
        scene().destroy(s.object());
    }
}

TEST_F(Audio, ALoopingClipWrapsAndKeepsPlaying) {
    AudioSource& s = source(madeClip(0.5f));
    s.loop = true;
    s.play();
    frames(80);  // 1.333 s: the third time round
    EXPECT_TRUE(s.isPlaying());
    // 80 frames are 1.333 s; two full rounds of 0.5 s are taken off, which leaves 0.333 s.
    EXPECT_NEAR(s.time(), 80 * kFrame - 1.0f, 1e-3f);
    // Switching loop off lets the current round run out.
    s.loop = false;
    // 0.333 s plus 11 / 60 s passes the end at 0.5 s, and without the loop that end is final.
    frames(11);  // to 0.517 s of the round
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, PauseHoldsThePositionAndUnPauseGoesOnFromIt) {
    AudioSource& s = source(madeClip(0.5f));
    s.play();
    frames(12);
    s.pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    frames(120);  // far past the clip's length
    // Still the 12 frames played before the pause; the 120 held frames add nothing.
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
    EXPECT_FALSE(s.isPlaying());

    s.unPause();
    EXPECT_TRUE(s.isPlaying());
    frames(17);  // 0.483 s in all
    EXPECT_TRUE(s.isPlaying());
    // 12 frames before the pause and 17 after it.
    EXPECT_NEAR(s.time(), 29 * kFrame, 1e-4f);
    frames(2);  // 0.517 s
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, PlayAfterPauseStartsTheClipAgain) {
    AudioSource& s = source(madeClip(0.5f));
    s.play();
    frames(12);
    s.pause();
    // Unlike unPause(), play() on a paused source rewinds it to 0.
    s.play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    // Resumed from 0.2 s the clip would have reached 0.65 s and ended, so still playing after 0.45
    // s proves the restart.
    frames(27);  // a whole clip's worth from the new start, not from 0.2 s
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(Audio, AOneShotSoundsUntilItsOwnClipEnds) {
    AudioSource& s = source();  // no clip of its own
    s.playOneShot(madeClip(0.3f));
    // A source counts as playing while its clip or a one-shot sounds, so one without a clip can be
    // playing too.
    EXPECT_TRUE(s.isPlaying());
    frames(17);  // 0.283 s
    EXPECT_TRUE(s.isPlaying());
    frames(2);  // 0.317 s
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
}

TEST_F(Audio, AOneShotKeepsTheSourcePlayingAfterItsClipEnded) {
    AudioSource& s = source(madeClip(0.2f));
    s.play();
    s.playOneShot(madeClip(0.5f));
    s.playOneShot(madeClip(0.4f));
    frames(18);  // 0.3 s: the clip is over, both one-shots sound
    EXPECT_TRUE(s.isPlaying());
    // The ended clip has gone back to 0 although isPlaying() is still true: time() follows the
    // clip alone, never the one-shots.
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(s.oneShotsPlaying(), 2);
    frames(9);  // 0.45 s: the shorter one-shot is over
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    EXPECT_TRUE(s.isPlaying());
    // 31 frames in all, past the end of the 0.5 s one-shot, the last thing that sounded.
    frames(4);  // 0.517 s
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, PausingHoldsTheClipButOneShotsSoundOn) {
    AudioSource& s = source(madeClip(2.0f));
    s.play();
    s.playOneShot(madeClip(0.3f));
    frames(6);
    s.pause();
    // isPlaying() cannot tell here whether the clip is held, since the one-shot keeps it true. It
    // turns false only when the shot is over.
    EXPECT_TRUE(s.isPlaying());  // the one-shot still sounds
    frames(13);                  // 0.317 s: the shot has ended, the clip is held
    EXPECT_FALSE(s.isPlaying());
    // Read once nothing sounds any more; 30 further frames must leave the clip exactly there.
    const float held = s.time();
    frames(30);
    EXPECT_EQ(s.time(), held);
    s.unPause();
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(Audio, StopSilencesTheClipAndEveryOneShot) {
    AudioSource& s = source(madeClip(0.5f));
    s.loop = true;
    s.play();
    s.playOneShot(madeClip(2.0f));
    frames(10);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    // The source still has its loop flag set, so these frames would show a clip that starts itself
    // again.
    frames(10);
    EXPECT_FALSE(s.isPlaying()) << "a stopped looping source stays stopped";
    EXPECT_EQ(s.time(), 0.0f);
    // A paused source that is stopped is no longer paused: unPause has nothing to resume.
    s.play();
    // The pause is there to be cancelled: if stop() left the paused state in place, unPause()
    // would set the clip going again.
    s.pause();
    s.stop();
    s.unPause();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(Audio, PlaybackIgnoresTheTimeScale) {
    for (float scale : {0.0f, 0.25f, 3.0f}) {
        SCOPED_TRACE(::testing::Message() << "time scale " << scale);
        // With scaled time, 27 frames would move the clip by 0 s, 0.11 s or 1.35 s; the same 0.45
        // s is expected for all three scales.
        clock().setTimeScale(scale);
        AudioSource& s = source(madeClip(0.5f));
        s.play();
        frames(27);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), 0.45f, 1e-4f);
        frames(6);
        EXPECT_FALSE(s.isPlaying());
        scene().destroy(s.object());
    }
}

TEST_F(Audio, GivingAnotherClipStopsThePlayingOne) {
    AudioSource& s = source(madeClip(0.9f, "walk"));
    // Looping, and only 0.17 s into a 0.9 s clip, so the clip cannot have ended by itself when the
    // new one is given.
    s.loop = true;
    s.play();
    frames(10);
    // The assignment itself stops playback: the check that follows comes before any frame has run.
    s.clip = madeClip(0.6f, "run");
    EXPECT_FALSE(s.isPlaying());
    s.play();
    EXPECT_TRUE(s.isPlaying());
    frames(30);  // 0.5 s of the new clip
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);
    // The same clip given again changes nothing.
    AudioClipRef same = s.clip;
    // Only a different clip stops the source; assigning the one it already holds must not
    // interrupt it.
    s.clip = same;
    EXPECT_TRUE(s.isPlaying());
}

// Each case switches the source off in its own way while a looping clip and a one-shot sound,
// tries to play again while it is off, then switches it back on. Nothing may sound after the first
// step.
TEST_F(Audio, ASwitchedOffSourceStopsAndRefusesToPlay) {
    struct Case {
        const char* how;
        // The lambdas in the table capture nothing, so they convert to plain function pointers.
        void (*off)(AudioSource&);
        void (*on)(AudioSource&);
    };
    const Case cases[] = {
        {"disabled", [](AudioSource& s) { s.setEnabled(false); }, [](AudioSource& s) { s.setEnabled(true); }},
        {"object inactive", [](AudioSource& s) { s.object().setActive(false); }, [](AudioSource& s) { s.object().setActive(true); }},
        {"parent inactive", [](AudioSource& s) { s.object().parent()->setActive(false); },
         [](AudioSource& s) { s.object().parent()->setActive(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The parent is needed by the last case, which switches off the holder and leaves the
        // speaker itself active.
        SceneObject& holder = make("Holder");
        AudioSource& s = make("Speaker", &holder).addComponent<AudioSource>();
        s.clip = madeClip(0.5f);
        s.loop = true;
        s.play();
        s.playOneShot(madeClip(1.0f));
        frames(5);
        c.off(s);
        EXPECT_FALSE(s.isPlaying());
        EXPECT_EQ(s.time(), 0.0f);
        // Both ways of starting a sound are tried while off. A request kept for later would show
        // once the source is switched on again.
        s.play();
        s.playOneShot(madeClip(1.0f));
        frames(5);
        EXPECT_FALSE(s.isPlaying()) << "nothing plays while switched off";
        EXPECT_EQ(s.time(), 0.0f);
        c.on(s);
        frames(5);
        EXPECT_FALSE(s.isPlaying()) << "switching back on does not resume";
        scene().destroy(holder);
    }
}

TEST_F(Audio, PlayOnAwakePlaysAtStartAndEachTimeTheSourceComesBack) {
    AudioSource& s = source(madeClip(0.5f));
    s.playOnAwake = true;
    EXPECT_FALSE(s.isPlaying()) << "not before its start step";
    frames(1);  // start
    EXPECT_TRUE(s.isPlaying());
    frames(12);
    // 12 frames, not 13: the frame in which it started does not count towards the time.
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
    // Off and on again with no frame between: playback begins at once, from 0 instead of the
    // earlier 0.2 s.
    s.object().setActive(false);
    s.object().setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);

    // Without playOnAwake set, a source with a clip stays silent through its start.
    AudioSource& quiet = source(madeClip(0.5f), "Quiet");
    frames(1);
    EXPECT_FALSE(quiet.isPlaying());
}

// Plays its target from its frame step in one chosen frame.
class Cue : public Component {
public:
    Ref<AudioSource> target;
    // Compared with the game clock's frame count, so the target is started in that one frame only.
    std::int64_t atFrame = 0;
    void frame() override {
        if (gameClock().frameCount() == atFrame) target->play();
    }
};
// Registers the type with the engine's component registry, as for a component of the game.
RL_COMPONENT(Cue)

TEST_F(Audio, ASourceStartedInAFrameStepIsAdvancedFromTheNextFrame) {
    AudioSource& s = source(madeClip(0.5f));
    Cue& cue = make("Cue").addComponent<Cue>();
    cue.target = s;
    cue.atFrame = 4;
    frames(4);
    EXPECT_TRUE(s.isPlaying());
    // Exactly 0: advancing the source in its starting frame would already give 1/60 s.
    EXPECT_EQ(s.time(), 0.0f) << "the frame it was started in does not count";
    frames(1);
    EXPECT_NEAR(s.time(), kFrame, 1e-6f);
}

TEST_F(Audio, TheListenerPauseHoldsEverySource) {
    AudioSource& s = source(madeClip(0.5f));
    s.play();
    s.playOneShot(madeClip(0.3f));
    frames(6);
    AudioListener::setPaused(true);
    // A whole second, enough to end both sounds if they ran. The listener's pause holds one-shots
    // as well, which a pause of the source does not.
    frames(60);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    AudioListener::setPaused(false);
    frames(6);
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

TEST_F(Audio, ListenerVolumeIsClampedIntoZeroToOne) {
    // NaN has a row of its own because every ordered comparison with it is false, so a clamp made
    // of comparisons can let it through; it has to become 0.
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.35f, 0.35f}, {1.0f, 1.0f}, {7.0f, 1.0f}, {NAN, 0.0f}};
    for (const auto& [given, kept] : cases) {
        AudioListener::setVolume(given);
        EXPECT_EQ(AudioListener::volume(), kept) << "given " << given;
    }
}

TEST_F(Audio, ASpawnedCopyTakesTheSettingsAndStartsSilent) {
    AudioSource& s = source(madeClip(0.5f));
    s.volume = 0.4f;
    s.loop = true;
    s.play();
    s.playOneShot(madeClip(1.0f));
    frames(6);
    // Copied while the original is 0.1 s into its clip with a one-shot sounding: the settings and
    // the shared clip carry over, the playback does not.
    SceneObject& copy = scene().instantiate(s.object());
    auto* c = copy.getComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, s.clip);
    EXPECT_EQ(c->volume, 0.4f);
    EXPECT_TRUE(c->loop);
    EXPECT_FALSE(c->isPlaying());
    c->play();
    frames(6);
    EXPECT_NEAR(c->time(), 0.1f, 1e-4f);
    // The original ran through both stretches of 6 frames, the copy only through the second;
    // neither disturbs the other.
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

TEST_F(Audio, APositionalOneShotSpawnsNothingAndEndsWithItsClip) {
    AudioSystem& audio = engine().system<AudioSystem>();
    const std::size_t objects = scene().objectCount();
    // A null clip is accepted and makes no voice.
    playClipAtPoint(nullptr, {1, 2, 3});
    EXPECT_EQ(audio.pointVoices(), 0);
    playClipAtPoint(madeClip(0.25f), {1, 2, 3}, 0.5f);
    EXPECT_EQ(audio.pointVoices(), 1);
    // The voice lives in the audio system alone, so the scene has no helper object to clear away
    // later.
    EXPECT_EQ(scene().objectCount(), objects);
    frames(14);  // 0.233 s
    EXPECT_EQ(audio.pointVoices(), 1);
    // 16 frames are 0.267 s, past the 0.25 s of the clip.
    frames(2);
    EXPECT_EQ(audio.pointVoices(), 0);
}

TEST(AudioWithoutEngine, PositionalOneShotsAndSourcesAreSafe) {
    // A plain TEST without the fixture, so there is no engine; if one were left over, the call
    // below would not take the path meant here.
    ASSERT_FALSE(Engine::exists());
    playClipAtPoint(madeClip(0.5f), {0, 0, 0});
    EXPECT_EQ(AudioSystem::current(), nullptr);
}

TEST_F(Audio, TheSilentBackEndWritesNothing) {
    ::testing::internal::CaptureStderr();
    AudioSource& s = source(madeClip(0.2f));
    s.play();
    s.playOneShot(madeClip(0.1f));
    playClipAtPoint(madeClip(0.1f), {0, 0, 5});
    // 0.33 s outlasts all three sounds, so voices that end by themselves are covered as well as
    // the calls that follow.
    frames(20);
    s.play();
    s.pause();
    s.unPause();
    s.stop();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A back end that writes down what it is told.
class RecordingBackend final : public AudioBackend {
public:
    // The calls outlive the back end: the engine's own teardown still stops voices.
    explicit RecordingBackend(std::shared_ptr<std::vector<std::string>> calls) : calls_(std::move(calls)) {}
    // Voices are numbered from 1 in the order they start. The number returned is the one later
    // calls hand back, which lets the test tie each pause or stop line to its play line.
    Voice play(const AudioClip& clip, float offset, const VoiceSettings& s) override {
        calls_->push_back(fmt::format("play {} {} at {} vol {}", ++last_, clip.name, offset, s.volume));
        return last_;
    }
    // Only the latest update is kept, apart from the list, so that the list holds just the starts,
    // pauses, resumes and stops.
    void update(Voice v, const VoiceSettings& s) override { lastUpdate = fmt::format("update {} pitch {}", v, s.pitch); }
    void pause(Voice v) override { calls_->push_back(fmt::format("pause {}", v)); }
    void resume(Voice v) override { calls_->push_back(fmt::format("resume {}", v)); }
    void stop(Voice v) override { calls_->push_back(fmt::format("stop {}", v)); }
    void setListener(Vec3, Quat, float volume, bool paused) override {
        listenerVolume = volume;
        listenerPaused = paused;
    }
    void advance(float seconds) override { advanced += seconds; }

    std::string lastUpdate;
    // A clamped listener volume is never -1, so any other value shows that setListener was called.
    float listenerVolume = -1;
    bool listenerPaused = false;
    double advanced = 0;

private:
    std::shared_ptr<std::vector<std::string>> calls_;
    Voice last_ = 0;
};

TEST_F(Audio, APluggedInBackEndIsToldWhatTheModelDoes) {
    auto calls = std::make_shared<std::vector<std::string>>();
    auto backend = std::make_unique<RecordingBackend>(calls);
    // Taken before the pointer is moved away. The object itself stays where it is, so the
    // reference holds as long as the audio system keeps this back end.
    RecordingBackend& device = *backend;
    engine().system<AudioSystem>().setBackend(std::move(backend));
    AudioListener::setVolume(0.5f);

    AudioSource& s = source(madeClip(0.2f, "step"));
    s.volume = 0.8f;
    s.pitch = 1.25f;
    s.play();
    s.playOneShot(madeClip(1.0f, "shout"), 0.5f);
    frames(3);
    s.pause();
    s.unPause();
    frames(10);  // the clip ends (0.2 s at pitch 1.25 is 0.16 s)
    s.stop();    // the one-shot still sounded
    // "stop 1" comes from the clip's own end within the 13 frames, "stop 2" from s.stop(). The
    // one-shot's 0.4 is its 0.5 times the source's 0.8; the listener's 0.5 is not multiplied in
    // but reaches the device through setListener.
    const std::vector<std::string> expected = {
        // Pausing holds the clip only: the one-shot sounds on.
        "play 1 step at 0 vol 0.8", "play 2 shout at 0 vol 0.4", "pause 1", "resume 1", "stop 1", "stop 2",
    };
    EXPECT_EQ(*calls, expected);
    // Voice 1 had ended by the last frame, so the one-shot was updated last, at the pitch of its
    // source.
    EXPECT_EQ(device.lastUpdate, "update 2 pitch 1.25");
    EXPECT_EQ(device.listenerVolume, 0.5f);
    EXPECT_NEAR(device.advanced, 13 * kFrame, 1e-5);

    AudioListener::setPaused(true);
    frames(2);
    EXPECT_TRUE(device.listenerPaused);
    EXPECT_NEAR(device.advanced, 13 * kFrame, 1e-5) << "a paused listener holds the device";
}

TEST_F(Audio, ReplacingTheBackEndStopsItsVoicesAndPlaybackGoesOn) {
    auto calls = std::make_shared<std::vector<std::string>>();
    engine().system<AudioSystem>().setBackend(std::make_unique<RecordingBackend>(calls));
    AudioSource& s = source(madeClip(0.5f, "hum"));
    s.play();
    frames(6);
    engine().system<AudioSystem>().setBackend(nullptr);  // back to silence
    // The old back end is told to stop its voice before it goes. The shared list can still be read
    // here, whatever has become of the back end.
    EXPECT_EQ(*calls, (std::vector<std::string>{"play 1 hum at 0 vol 1", "stop 1"}));
    frames(6);
    EXPECT_TRUE(s.isPlaying());
    // 12 frames in all: the position is kept by the source, not by the back end, so the swap loses
    // nothing.
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
}

}  // namespace
}  // namespace rl::test

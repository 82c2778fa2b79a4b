// The mix as a player hears it: a scripted fight rendered through OpenAL Soft's loopback
// device, measured as rules (ratios and bounds), also through a phone's small speaker (little
// below 400 Hz). Without the loopback extension the rendering tests skip.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/sound_catalogue.h"
#include "engine/interface/gui.h"
#include "engine/openal/openal_backend.h"
#include "engine/sound/mix.h"
#include "engine/sound/sound_synth.h"
#include "media_fixture.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;  // 50 ms

// Counts the voices a frame starts and passes everything on to the device.
class Counting final : public AudioBackend {
public:
    explicit Counting(std::unique_ptr<AudioBackend> inner) : inner_(std::move(inner)) {}
    Voice play(const AudioClip& c, float o, const VoiceSettings& s) override {
        ++started;
        return inner_->play(c, o, s);
    }
    void update(Voice v, const VoiceSettings& s) override { inner_->update(v, s); }
    void pause(Voice v) override { inner_->pause(v); }
    void resume(Voice v) override { inner_->resume(v); }
    void stop(Voice v) override { inner_->stop(v); }
    void setListener(Vec3 p, Quat r, float v, bool h) override { inner_->setListener(p, r, v, h); }
    void advance(float s) override { inner_->advance(s); }
    AudioBackend& device() { return *inner_; }
    int started = 0;

private:
    std::unique_ptr<AudioBackend> inner_;
};

// Mono sum of stereo frames, optionally through a 400 Hz high-pass (two poles): the phone.
std::vector<double> mono(const std::vector<float>& frames, bool phone) {
    std::vector<double> m(frames.size() / 2);
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = 0.5 * (frames[2 * i] + frames[2 * i + 1]);
    if (!phone) return m;
    const double a = std::exp(-2 * 3.14159265358979 * 400.0 / kRate);
    for (int pass = 0; pass < 2; ++pass) {
        double prevX = 0, prevY = 0;
        for (double& x : m) {
            const double y = a * (prevY + x - prevX);
            prevX = x;
            prevY = y;
            x = y;
        }
    }
    return m;
}

// The loudest 50 ms (RMS) in dB of full scale.
double loudestDb(const std::vector<double>& m) {
    double best = 0;
    for (std::size_t i = 0; i + kWindow <= m.size(); i += kWindow / 4) {
        double sum = 0;
        for (std::size_t k = i; k < i + kWindow; ++k) sum += m[k] * m[k];
        best = std::max(best, std::sqrt(sum / kWindow));
    }
    return 20 * std::log10(std::max(best, 1e-9));
}

float peakOf(const std::vector<float>& frames) {
    float p = 0;
    for (float v : frames) p = std::max(p, std::fabs(v));
    return p;
}

class SoundMix : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        std::string why;
        std::unique_ptr<AudioBackend> device = makeOpenALLoopbackBackend(kRate, &why);
        if (!device) GTEST_SKIP() << why;
        auto counting = std::make_unique<Counting>(std::move(device));
        counter_ = counting.get();
        engine().system<AudioSystem>().setBackend(std::move(counting));
        SceneObject& ear = make("Ear");
        ear.addComponent<AudioListener>();
        frames(1);
    }
    AudioClipRef clip(const char* name) { return sounds(engine().content()).find(name); }
    // Steps `seconds` of frames, rendering each frame's sound; returns the stereo frames.
    std::vector<float> run(double seconds) {
        std::vector<float> out;
        const int n = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i) {
            frames(1);
            const std::vector<float> part = renderOpenALLoopback(counter_->device(), kRate / 60);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    // One sound alone: played (positional at `at`, or flat when `at` is null), rendered to its end.
    std::vector<float> alone(const char* name, const Vec3* at, double seconds) {
        AudioClipRef c = clip(name);
        EXPECT_TRUE(c) << name;
        if (at) playClipAtPoint(c, *at);
        else source(c).playOneShot(c);
        return run(seconds);
    }
    Counting* counter_ = nullptr;
};

// Where the sounds of a fight stand: the player's own steps and shots at his ears, the
// enemy 20 m off, a blast 12 m away.
const Vec3 kEnemy{14, 0, 14};
const Vec3 kBlast{-8, 0, 9};
const Vec3 kSide{5, 0, 0};

TEST_F(SoundMix, StepsSitUnderShotsAndShotsUnderExplosionsAlsoOnAPhone) {
    struct Heard {
        const char* name;
        const Vec3* at;
        double seconds;
        double full = 0, phone = 0;
    };
    Heard heard[] = {{"walkloop", nullptr, 1.0}, {"rifleshot", nullptr, 0.5},   {"snipershot", nullptr, 1.0},
                     {"enemyshot", &kEnemy, 0.6}, {"enemystep", &kEnemy, 0.5}, {"explosion1", &kBlast, 3.0}};
    for (Heard& h : heard) {
        const std::vector<float> s = alone(h.name, h.at, h.seconds);
        h.full = loudestDb(mono(s, false));
        h.phone = loudestDb(mono(s, true));
        run(0.2);
        std::printf("%-11s loudest 50 ms %6.1f dB full band, %6.1f dB above 400 Hz\n", h.name, h.full, h.phone);
    }
    const auto& [step, rifle, sniper, enemy, enemyStep, blast] = heard;
    for (bool phone : {false, true}) {
        SCOPED_TRACE(phone ? "above 400 Hz" : "full band");
        auto db = [&](const Heard& h) { return phone ? h.phone : h.full; };
        EXPECT_GT(db(rifle) - db(step), 10) << "footsteps well under the rifle";
        EXPECT_GT(db(blast) - db(rifle), 6) << "an explosion well over a shot";
        EXPECT_GT(db(sniper), db(rifle)) << "the sniper rifle heavier";
        EXPECT_GT(db(rifle), db(enemy)) << "the enemy's rifle farther off";
        EXPECT_GT(db(enemy) - db(enemyStep), 10) << "an enemy's step under his shot";
        EXPECT_GT(db(enemyStep), -70) << "yet a step is there to hear";
    }
}

// A blast's rumble dies away to nothing: the last 50 ms of every explosion clip lie far under
// its loudest.
TEST_F(SoundMix, ExplosionTailsDecayToSilence) {
    for (const char* name : {"explosion1", "explosion2", "explosion3", "barrelblast"}) {
        SCOPED_TRACE(name);
        const AudioClipRef c = clip(name);
        ASSERT_TRUE(c);
        std::vector<double> m(c->samples.begin(), c->samples.end());
        const std::vector<double> last(m.end() - kWindow, m.end());
        EXPECT_LT(loudestDb(last) - loudestDb(m), -50);
    }
}

// The three rifles tell apart: the sniper's report lasts longer and weighs more in the low end
// than the rifle's; the enemy's, from afar, weighs less.
TEST_F(SoundMix, TheThreeGunshotsAreDistinct) {
    struct Shape {
        double lasting;  // seconds within 20 dB of its loudest 50 ms
        double low;      // share of its energy below about 200 Hz
    };
    auto shape = [&](const char* name) {
        const AudioClipRef c = clip(name);
        EXPECT_TRUE(c) << name;
        const std::vector<double> m(c->samples.begin(), c->samples.end());
        const double loudest = loudestDb(m);
        Shape out{0, 0};
        for (std::size_t i = 0; i + kWindow <= m.size(); i += kWindow / 4)
            if (loudestDb({m.begin() + static_cast<std::ptrdiff_t>(i), m.begin() + static_cast<std::ptrdiff_t>(i + kWindow)}) > loudest - 20)
                out.lasting += 0.25 * kWindow / c->frequency;
        const double a = 1 - std::exp(-2 * 3.14159265358979 * 200.0 / c->frequency);
        double y = 0, lowSum = 0, all = 0;
        for (double x : m) {
            y += a * (x - y);
            lowSum += y * y;
            all += x * x;
        }
        out.low = lowSum / all;
        return out;
    };
    const Shape rifle = shape("rifleshot"), sniper = shape("snipershot"), enemy = shape("enemyshot");
    std::printf("lasting / low share: rifle %.2f s %.2f, sniper %.2f s %.2f, enemy %.2f s %.2f\n", rifle.lasting, rifle.low,
                sniper.lasting, sniper.low, enemy.lasting, enemy.low);
    EXPECT_GT(sniper.lasting, rifle.lasting * 1.5) << "the sniper's report rolls on";
    EXPECT_GT(sniper.low, rifle.low) << "the sniper heavier";
    EXPECT_LT(enemy.low, rifle.low * 0.6) << "the enemy's rifle thinner";
}

// A fight: the player walks and fires bursts, an enemy answers, a grenade goes off, hits and
// a kill are confirmed. Voices come no faster than events do, and nothing clips.
TEST_F(SoundMix, AScriptedFightStartsFewVoicesAndNeverClips) {
    AudioSource& steps = source(clip("walkloop"), "Steps");
    steps.loop = true;
    steps.play();
    AudioSource& gun = source(nullptr, "Gun");
    std::vector<float> all;
    const int before = counter_->started;
    for (int second = 0; second < 4; ++second) {
        for (int shot = 0; shot < 5; ++shot) {  // a burst of five
            gun.playOneShot(clip("rifleshot"));
            if (shot == 2) playClipAtPoint(clip("enemyshot"), kEnemy);
            if (shot == 4) playClipAtPoint(clip("hitconfirm"), kZero3);
            const std::vector<float> part = run(0.1);
            all.insert(all.end(), part.begin(), part.end());
        }
        if (second == 1) playClipAtPoint(clip("explosion2"), kBlast);
        if (second == 2) {
            gun.playOneShot(clip("snipershot"));
            playClipAtPoint(clip("killconfirm"), kZero3);
        }
        const std::vector<float> rest = run(0.5);
        all.insert(all.end(), rest.begin(), rest.end());
    }
    const double seconds = static_cast<double>(all.size() / 2) / kRate;
    const double perSecond = (counter_->started - before) / seconds;
    const float peak = peakOf(all);
    std::printf("fight: %.1f voices started per second, peak %.2f of full scale\n", perSecond, peak);
    EXPECT_LT(perSecond, 15) << "one voice per event, not per frame";
    EXPECT_LT(peak, 1.0f) << "no clipping";
}

// The same sound started twice at one place in one frame (two parts of the game answering one
// jump) sounds once; at two places, twice.
TEST_F(SoundMix, OneEventStartsOneVoice) {
    const AudioClipRef jump = clip("jump");
    const int before = counter_->started;
    source(jump, "A").playOneShot(jump);
    source(jump, "B").playOneShot(jump);
    frames(1);
    EXPECT_EQ(counter_->started - before, 1);
    playClipAtPoint(jump, kEnemy);
    playClipAtPoint(jump, kBlast);
    EXPECT_EQ(counter_->started - before, 3);
}

// A sound 5 m to one side keeps some of itself in the other ear, and is still louder on its side.
TEST_F(SoundMix, ASideSoundSpreadsOverBothEars) {
    const std::vector<float> s = alone("enemyshot", &kSide, 0.4);
    double left = 0, right = 0;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        left += static_cast<double>(s[i]) * s[i];
        right += static_cast<double>(s[i + 1]) * s[i + 1];
    }
    const double farEar = 10 * std::log10(left / right);
    std::printf("5 m to the right: the left ear %.1f dB under the right\n", -farEar);
    EXPECT_LT(farEar, -2) << "louder on its own side";
    EXPECT_GT(farEar, -20) << "not silent in the other ear";
}

}  // namespace

// Every press of a button clicks, through a scene load too; a button that takes no presses is silent.
TEST_F(MediaFixture, AButtonPressClicks) {
    UIButton& button = make("Button").addComponent<UIButton>();
    AudioSystem& audio = engine().system<AudioSystem>();
    const long before = audio.voicesStarted();
    button.click();
    EXPECT_EQ(audio.voicesStarted() - before, 1);
    audio.sceneLoaded(scene(), nullptr);
    EXPECT_EQ(audio.pointVoices(), 1) << "the click outlives the scene it was pressed in";
    button.interactable = false;
    button.click();
    EXPECT_EQ(audio.voicesStarted() - before, 1);
}

// The wind bed loops without a seam: its last sample runs into its first as any two do inside.
TEST(SoundSynthWind, TheWindLoopsWithoutASeam) {
    const std::vector<float> s = synthesiseSound(nlohmann::json{{"kind", "wind"}}, 2.0f, 22050);
    float inner = 0;
    for (std::size_t i = 1; i < s.size(); ++i) inner = std::max(inner, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), inner);
}

// A faulty mix is refused with its file, place and reason, like the other content files.
TEST(MixTable, AFaultyMixIsRefusedWithFileAndPlace) {
    struct Case {
        const char* mix;
        const char* place;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"groups": {"steps": {"db": -10, "sounds": ["nope"]}}})", "mix.json: /groups/steps/sounds/0: ", "no sound \"nope\""},
        {R"({"groups": {"steps": {"db": 3, "sounds": []}}})", "mix.json: /groups/steps/db: ", "from -60 to 0, got 3"},
        {R"({"groups": {"steps": {"sounds": []}}})", "mix.json: /groups/steps: ", "needs \"db\""},
        {R"({"groups": {"a": {"db": -1, "sounds": ["x"]}, "b": {"db": -2, "sounds": ["x"]}}})", "mix.json: /groups/b/sounds/0: ",
         "already in the group \"a\""},
        {R"({"groups": {}, "loud": 1})", "mix.json: /loud: ", "unknown key"},
        {R"({"click": "nope"})", "mix.json: /click: ", "no sound \"nope\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mix);
        TempFolder folder;
        folder.write("sounds.json", R"({"clips": {"x": {"seconds": 0.1}}})");
        folder.write("mix.json", c.mix);
        try {
            MixTable table(folder.dir() / "mix.json", folder.dir() / "sounds.json");
            ADD_FAILURE() << "accepted";
        } catch (const LoadError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.place), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

TEST(MixTable, TheGameMixPutsEachGroupOnEveryPlayOfItsSounds) {
    const SoundCatalogue& cat = SoundCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    EXPECT_LT(cat.find("walkloop")->mix, cat.find("rifleshot")->mix);
    EXPECT_LT(cat.find("rifleshot")->mix, cat.find("explosion1")->mix);
    EXPECT_FALSE(MixTable::forFolder(RIDGELINE_CONTENT_DIR).click().empty()) << "buttons click";
}

}  // namespace rl::test

// The options panel's settings and the music: what the sliders store and set, in one number
// format whatever the locale, and the shuffled loops that never repeat.
#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <set>
#include <string>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/sound/audio.h"
#include "game/level/settings.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Each test gets its own engine. The table-driven tests call TearDown and SetUp themselves for
// every case, so that preferences and scene objects start afresh; the sliders have to be created
// again after that.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR}); }
    void TearDown() override {
        engine_.reset();
        // The master volume is static and outlives the engine, so a test that leaves it at 0.25
        // would pass that on to the next one.
        rl::AudioListener::setVolume(1);
    }
    rl::Preferences& prefs() { return engine_->preferences(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    // The options panel: two sliders from 0 to 1 and the component that binds them.
    UISliders& panel() {
        rl::SceneObject& o = engine_->scene().createObject("Options");
        o.addComponent<rl::Canvas>();
        music_ = &engine_->scene().createObject("Music", &o).addComponent<rl::Slider>();
        sound_ = &engine_->scene().createObject("Sound", &o).addComponent<rl::Slider>();
        UISliders& sliders = o.addComponent<UISliders>();
        sliders.musicSlider = music_;
        sliders.soundSlider = sound_;
        // The sliders must be assigned before this frame, and any stored preference a test wants
        // read must be set before panel() is called.
        frames(1);  // start
        return sliders;
    }

    std::unique_ptr<rl::Engine> engine_;
    // Both point into the engine's scene and are set by panel(); they dangle once engine_ is
    // reset, until panel() runs again.
    rl::Slider* music_ = nullptr;
    rl::Slider* sound_ = nullptr;
};

TEST_F(SettingsTest, OnTheFirstRunBothSlidersShowOneAndTheMusicSliderIsTheMasterVolume) {
    // Starts away from 1, so the check below proves that the panel itself sets the master volume.
    rl::AudioListener::setVolume(0.3f);
    panel();
    EXPECT_FLOAT_EQ(music_->value, 1);
    EXPECT_FLOAT_EQ(sound_->value, 1);
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 1);

    music_->setValue(0.25f);
    EXPECT_EQ(prefs().getString("MusicValue"), "0.25");
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 0.25f);
    sound_->setValue(0.5f);
    EXPECT_EQ(prefs().getString("SoundValue"), "0.5");
    EXPECT_FLOAT_EQ(rl::AudioListener::volume(), 0.25f) << "the sound slider changes no volume";
}

TEST_F(SettingsTest, StoredValuesComeBackAndATextThatIsNoNumberFallsBackToOne) {
    struct Case {
        const char* music;
        const char* sound;
        float musicValue, soundValue;
        bool warned;
    };
    // The expected master volume is always musicValue, so a music text that cannot be read also
    // puts the volume at 1. "0,4" must be refused as a whole, not read as 0 up to the comma.
    const Case cases[] = {
        {"0.4", "0.75", 0.4f, 0.75f, false},
        {"0.3333333", "0", 0.3333333f, 0, false},
        {"0,4", "0.75", 1, 0.75f, true},  // written under a decimal comma: not ours to guess
        {"loud", "", 1, 1, true},         // and the sound slider still starts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.music);
        TearDown();
        SetUp();
        prefs().setString("MusicValue", c.music);
        // An empty text stores no key at all, which tests a missing preference, not an unreadable
        // one.
        if (*c.sound) prefs().setString("SoundValue", c.sound);
        rl::LogCapture log(rl::LogLevel::Warn);
        panel();
        EXPECT_FLOAT_EQ(music_->value, c.musicValue);
        EXPECT_FLOAT_EQ(sound_->value, c.soundValue);
        EXPECT_FLOAT_EQ(rl::AudioListener::volume(), c.musicValue);
        EXPECT_EQ(log.contains("is not a number"), c.warned);
    }
}

// A locale whose numbers use a decimal comma, as many phones are set.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(SettingsTest, TheSliderTextHasADecimalPointWhateverTheLocale) {
    // The new locale owns the facet and deletes it, so there is no delete here.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    const std::string text = sliderText(0.25f);
    const auto back = parseSliderText("0.125");
    // The global locale is restored before any check, because a failing ASSERT returns at once and
    // would leave the decimal comma on for later tests.
    std::locale::global(before);
    EXPECT_EQ(text, "0.25");
    ASSERT_TRUE(back.has_value());
    EXPECT_FLOAT_EQ(*back, 0.125f);
    EXPECT_EQ(sliderText(1.0f / 3), "0.3333333") << "seven significant digits";
}

TEST_F(SettingsTest, SensitivitySlidersStoreTheirValueAndItsStatus) {
    struct Case {
        bool aim, drag;
        float value;
        float aimStatus, dragStatus;  // -1: not stored
    };
    // In these rows the aim status is three times the value (0.5 gives 1.5) and the drag status a
    // quarter of it (2 gives 0.5). The last row has both flags set, so one message must store all
    // four keys.
    const Case cases[] = {{true, false, 0.5f, 1.5f, -1}, {false, true, 2, -1, 0.5f}, {true, true, 1, 3, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TearDown();
        SetUp();
        rl::SceneObject& o = engine_->scene().createObject("Sensitivity");
        auto& s = o.addComponent<ControlSensitivity>();
        s.aimSlider = c.aim;
        s.dragSlider = c.drag;
        o.sendMessage("OnValueChange", c.value);
        // The -1 passed as the default is what a missing key reads as; no case stores a negative
        // number, so it cannot be mistaken for a stored one.
        EXPECT_FLOAT_EQ(prefs().getFloat("Aim", -1), c.aim ? c.value : -1);
        EXPECT_FLOAT_EQ(prefs().getFloat("Aim Status", -1), c.aimStatus);
        EXPECT_FLOAT_EQ(prefs().getFloat("Drag", -1), c.drag ? c.value : -1);
        EXPECT_FLOAT_EQ(prefs().getFloat("Drag Status", -1), c.dragStatus);
    }
}

TEST_F(SettingsTest, TheMusicPlaysItsLoopsShuffledAndNeverTheSameTwiceRunning) {
    rl::SceneObject& o = engine_->scene().createObject("Music");
    o.addComponent<rl::AudioSource>();
    auto& fader = o.addComponent<FadingAudioPlayer>();
    fader.fadeSpeed = 2;
    auto& music = o.addComponent<musicPlayer>();
    rl::Content& content = engine_->content();
    std::string why;
    for (const char* name : {"walkloop", "runloop", "crouchloop"}) music.musicLoops.push_back(rl::findClip(content, name, why));
    // The name is taken before the first frame, because starting a loop reorders musicLoops and
    // entry 0 is then a different clip.
    const std::string first = music.musicLoops[0]->name;
    frames(1);
    ASSERT_TRUE(fader.isPlaying());
    EXPECT_NE(fader.clip()->name, first) << "entry 0 is never the first pick";
    EXPECT_EQ(music.musicLoops[0], fader.clip()) << "the loop now playing moves to entry 0";

    std::vector<std::string> played{fader.clip()->name};
    // Looks at the clip once a frame for 1200 frames, 20 seconds of game time. The six entries
    // required below mean at least five changes of clip in that time.
    for (int i = 0; i < 60 * 20; ++i) {
        frames(1);
        if (fader.clip()->name != played.back()) played.push_back(fader.clip()->name);
    }
    ASSERT_GE(played.size(), 6u);
    std::set<std::string> heard(played.begin(), played.end());
    EXPECT_EQ(heard.size(), 3u);
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]);
    const rl::AudioSource& source = *o.getComponent<rl::AudioSource>();
    // The volume may pass musicvolume by two frames of fading: 2 * 1/60 * 2, about 0.067.
    EXPECT_LE(source.volume, music.musicvolume + 2 * kFrame * fader.fadeSpeed) << "fades up to the music's volume";
}

}  // namespace

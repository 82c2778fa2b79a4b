// Synthesised sounds: every kind makes a bounded, audible sound of the clip's length, the same
// every time; loops have no seam and one-offs end quietly; the game's clips all have sound;
// faulty recipes are refused with the catalogue's file and the place within the recipe.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/base/errors.h"
#include "engine/content/sound_catalogue.h"
#include "engine/sound/audio.h"
#include "engine/sound/sound_synth.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

using json = nlohmann::json;

struct Measure {
    float peak = 0;
    double rms = 0;
    bool finite = true;
};

// Finiteness is tracked separately because the peak would hide a NaN: comparing with NaN is false,
// so std::max keeps the old peak.
Measure measure(const std::vector<float>& s) {
    Measure m;
    // Summed in double, since adding tens of thousands of small squares in float would lose
    // precision.
    double sum = 0;
    for (float v : s) {
        m.finite = m.finite && std::isfinite(v);
        m.peak = std::max(m.peak, std::fabs(v));
        sum += static_cast<double>(v) * v;
    }
    // An empty clip counts as silent; dividing by its size would give NaN.
    m.rms = s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
    return m;
}

// The kinds held to the seam rule. A kind not listed here is taken for a one-off and must end at
// exactly zero, so a new looping kind has to be added.
const std::vector<std::string> kLooping{"footstep", "loop", "music"};
bool loops(const std::string& kind) { return std::find(kLooping.begin(), kLooping.end(), kind) != kLooping.end(); }

TEST(SoundSynth, EveryKindMakesABoundedAudibleSoundOfTheClipsLengthTheSameEachTime) {
    struct Shape {
        float seconds;
        int frequency;
    };
    // These give 22050, 6615 and 16000 samples, so a generator can't rely on one fixed length or
    // rate.
    const Shape shapes[] = {{0.5f, 44100}, {0.3f, 22050}, {2.0f, 8000}};
    // Asks the synthesiser for its kinds, so a new one is covered without a change here.
    for (std::string_view kind : soundKinds()) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(fmt::format("{} {} s at {} Hz", kind, shape.seconds, shape.frequency));
            // Only the kind is given, so each kind must make a usable sound from its defaults
            // alone.
            const json recipe{{"kind", kind}};
            const std::vector<float> first = synthesiseSound(recipe, shape.seconds, shape.frequency);
            // The length is rounded to the nearest sample, not cut off, so a float product just
            // below a whole number doesn't lose one.
            EXPECT_EQ(first.size(), static_cast<std::size_t>(std::lround(shape.seconds * shape.frequency)));
            const Measure m = measure(first);
            EXPECT_TRUE(m.finite);
            EXPECT_LE(m.peak, 1.0f);
            // A near match, not just a limit: the sound is scaled so that its peak meets the gain,
            // which is 0.8 when the recipe names none.
            EXPECT_NEAR(m.peak, 0.8f, 1e-4f) << "the loudest sample is the default gain";
            EXPECT_GT(m.rms, 0.005) << "not silent";
            // Compares each sample exactly, so no random state may carry over from one call to the
            // next.
            EXPECT_EQ(synthesiseSound(recipe, shape.seconds, shape.frequency), first) << "deterministic";
        }
    }
}

TEST(SoundSynth, SeedAndGainChangeTheSoundAsAsked) {
    const json base{{"kind", "explosion"}, {"seed", 5}};
    const std::vector<float> five = synthesiseSound(base, 1.0f, 22050);
    json other = base;
    other["seed"] = 6;
    EXPECT_NE(synthesiseSound(other, 1.0f, 22050), five) << "another seed, another explosion";
    json quiet = base;
    quiet["gain"] = 0.25;
    const std::vector<float> soft = synthesiseSound(quiet, 1.0f, 22050);
    EXPECT_NEAR(measure(soft).peak, 0.25f, 1e-4f);
    // Must hold before sample 1000 is read from both.
    ASSERT_EQ(soft.size(), five.size());
    // Dividing by each gain undoes the scaling: a sample of 0.4 at gain 0.8 and one of 0.125 at
    // gain 0.25 both come to 0.5. Gain must therefore act as a plain factor and leave the waveform
    // alone.
    EXPECT_NEAR(soft[1000] / 0.25f, five[1000] / 0.8f, 1e-5f) << "the same sound, only quieter";
}

// A loop's seam (last sample to first) jumps no more than its samples do inside; a one-off
// ends at silence, so a source that stops with it does not click.
TEST(SoundSynth, LoopsWrapWithoutASeamAndOneOffsEndQuietly) {
    const json recipes[] = {
        {{"kind", "footstep"}},
        {{"kind", "loop"}, {"texture", "run"}},
        {{"kind", "loop"}, {"texture", "crouch"}},
        {{"kind", "loop"}, {"texture", "climb"}, {"steps", 3}},
        {{"kind", "music"}, {"bpm", 120}},
        {{"kind", "shot"}},
        {{"kind", "hurt"}},
        {{"kind", "tone"}, {"wave", "square"}},
        {{"kind", "reload"}, {"clicks", {0.1, 0.5}}, {"slide", {0.6, 0.95}}},
    };
    for (const json& recipe : recipes) {
        SCOPED_TRACE(recipe.dump());
        const std::vector<float> s = synthesiseSound(recipe, 1.0f, 22050);
        if (loops(recipe["kind"].get<std::string>())) {
            // The largest step between neighbouring samples sets the limit for the step from last
            // to first. For 0, 0.3, 0.1 the inner maximum is 0.3 and the seam is 0.1, which
            // passes.
            float inner = 0;
            for (std::size_t i = 1; i < s.size(); ++i) inner = std::max(inner, std::fabs(s[i] - s[i - 1]));
            EXPECT_LE(std::fabs(s.front() - s.back()), inner);
        } else {
            // Exactly zero, with no tolerance for a faint tail.
            EXPECT_EQ(s.back(), 0.0f);
        }
    }
}

TEST(SoundSynth, TheGameClipsAllHaveSoundOfTheirLength) {
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    // An empty catalogue would let the loop pass without checking a clip.
    ASSERT_GT(sounds.size(), 0u);
    for (const std::string& name : sounds.names()) {
        SCOPED_TRACE(name);
        AudioClipRef clip = sounds.find(name);
        // Ends the whole test at the first clip without a recipe, since such a clip has no samples
        // to measure.
        ASSERT_NE(sounds.recipe(name), nullptr) << "every clip of the game has a recipe";
        EXPECT_EQ(clip->samples.size(), static_cast<std::size_t>(std::lround(clip->length * clip->frequency)));
        const Measure m = measure(clip->samples);
        EXPECT_TRUE(m.finite);
        // Only the upper bound is checked, because a clip's recipe may set its own gain.
        EXPECT_LE(m.peak, 1.0f);
        EXPECT_GT(m.rms, 0.005);
    }
}

TEST(SoundSynth, TheCatalogueMakesSamplesOnlyForClipsWithARecipe) {
    TempFolder folder;
    // "plain" has a length but no recipe, so it is still found, with no samples. "made" has a
    // frequency of its own, so a catalogue that ignored it would produce a different number of
    // samples.
    folder.write("sounds.json", R"({"clips": {"plain": {"seconds": 0.5},
                               "made": {"seconds": 0.5, "frequency": 11025, "recipe": {"kind": "beep", "notes": [440, 660]}}}})");
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(folder.dir());
    EXPECT_TRUE(sounds.find("plain")->samples.empty());
    EXPECT_EQ(sounds.find("made")->samples, synthesiseSound(json{{"kind", "beep"}, {"notes", {440, 660}}}, 0.5f, 11025))
        << "the clip's own length and frequency";
}

TEST(SoundSynth, AFaultyRecipeIsRefusedWithFileAndPlace) {
    struct Case {
        // JSON text of the recipe alone; the length stays valid, so the recipe is the only fault.
        const char* recipe;
        const char* place;  // what follows "…/sounds.json"
        const char* reason;
    };
    // The fourth row names no kind and is read as a "tone": "hz" and "wave" are accepted and only
    // "texture" is refused. List entries count from 0, so the 1.0 in "clicks" is reported at
    // /clicks/1.
    const Case cases[] = {
        {R"({"kind": "boom"})", ": /clips/x/recipe/kind: ", "unknown recipe \"boom\" (the kinds are \"tone\", \"beep\""},
        {R"({"kind": 3})", ": /clips/x/recipe/kind: ", "expected the name of a kind of sound, got a number"},
        {R"({"kind": "shot", "steps": 2})", ": /clips/x/recipe/steps: ", "unknown key \"steps\" in a \"shot\" recipe (it takes \"kind\""},
        {R"({"hz": 440, "wave": "sine", "texture": "run"})", ": /clips/x/recipe/texture: ", "in a \"tone\" recipe"},
        {R"({"kind": "shot", "thump": 20})", ": /clips/x/recipe/thump: ", "expected a number from 30 to 400, got 20"},
        {R"({"kind": "shot", "thump": "low"})", ": /clips/x/recipe/thump: ", "got a string"},
        {R"({"kind": "footstep", "steps": 1.5})", ": /clips/x/recipe/steps: ", "expected a whole number from 1 to 16, got 1.5"},
        {R"({"kind": "loop", "texture": "swim"})", ": /clips/x/recipe/texture: ", "expected one of \"run\", \"crouch\", \"climb\", got \"swim\""},
        {R"({"kind": "beep", "notes": []})", ": /clips/x/recipe/notes: ", "a list of 1 to 16 numbers, got 0 entries"},
        {R"({"kind": "reload", "clicks": [0.2, 1.0]})", ": /clips/x/recipe/clicks/1: ", "from 0 to below 1, got 1.0"},
        {R"({"kind": "reload", "slide": [0.8, 0.3]})", ": /clips/x/recipe/slide: ", "the first before the second"},
        {R"({"kind": "music", "mode": true})", ": /clips/x/recipe/mode: ", "expected one of \"minor\", \"major\", got true or false"},
        {R"({"kind": "click", "gain": 1.5})", ": /clips/x/recipe/gain: ", "from 0.01 to 1, got 1.5"},
        {R"({"kind": "click", "seed": -1})", ": /clips/x/recipe/seed: ", "a whole number from 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        // A new folder for each case, so no earlier catalogue file is left in it.
        TempFolder folder;
        folder.write("sounds.json", fmt::format(R"({{"clips": {{"ok": {{"seconds": 1, "recipe": {{"kind": "beep"}}}}, "x": {{"seconds": 1, "recipe": {}}}}}}})",
                                 c.recipe));
        const std::string file = (folder.dir() / "sounds.json").string();
        // Stays in place if nothing is thrown, so both checks below fail and print it.
        std::string what = "(no LoadError)";
        try {
            SoundCatalogue::forFolder(folder.dir());
        } catch (const LoadError& e) {
            what = e.what();
        }
        EXPECT_EQ(what.rfind(file + c.place, 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace rl::test

// The sound catalogue: the game's clips, faulty catalogue files refused with file and place,
// and clip fields in scene files given by name.
#include <atomic>
#include <cmath>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/content/sound_catalogue.h"
#include "engine/scene/register.h"
#include "engine/sound/audio.h"
#include "media_fixture.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

// Clip fields of both shapes, as game components have them.
class ClipBag : public Component {
public:
    // A list of clips and, below it, a single one: the two shapes a scene file can fill by name.
    std::vector<AudioClipRef> clips;
    AudioClipRef single;
};
// The field names listed here are the keys used in scene files, and fault messages name them too,
// as in "ClipBag.clips".
RL_COMPONENT(ClipBag, RL_FIELDS(clips, single))

TEST(SoundCatalogue, TheGameContentHoldsThePlayersClips) {
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    const std::pair<const char*, float> clips[] = {
        {"walkloop", 0.9f}, {"runloop", 0.6f}, {"crouchloop", 1.2f}, {"climbloop", 1.0f}, {"jump", 0.35f},
        {"land", 0.3f},     {"hurt1", 0.5f},   {"hurt2", 0.45f},     {"hurt3", 0.55f},
    };
    for (const auto& [name, seconds] : clips) {
        AudioClipRef clip = sounds.find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->name, name);
        EXPECT_FLOAT_EQ(clip->length, seconds) << name;
    }
    // The addresses are compared, not the contents: a path that detours through "." and
    // "scenes/.." must lead to the very same catalogue object.
    EXPECT_EQ(&SoundCatalogue::forFolder(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "." / "scenes" / ".."), &sounds)
        << "one catalogue per folder, however the folder is spelt";
}

TEST(SoundCatalogue, AnUnknownNameSaysWhichCatalogueLacksIt) {
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    std::string why;
    EXPECT_EQ(sounds.find("thunder", why), nullptr);
    // The message gives only the last folder and the file name, not the full path, so the whole
    // text can be compared here.
    EXPECT_EQ(why, "no sound \"thunder\" in content/sounds.json");
}

TEST(SoundCatalogue, RecipesAndFrequenciesAreKept) {
    TempFolder folder;
    folder.write("sounds.json", R"({"clips": {"tone": {"seconds": 1.5, "frequency": 22050, "recipe": {"wave": "sine", "hz": 440}},
                                              "click": {"seconds": 0.01}}})");
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(folder.dir());
    // Sorted by name: the file gives "tone" first.
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"click", "tone"}));
    // An ASSERT, since the next line dereferences the recipe.
    ASSERT_NE(sounds.recipe("tone"), nullptr);
    EXPECT_EQ((*sounds.recipe("tone"))["wave"], "sine");
    // A clip without a recipe is valid; its recipe is a null pointer, not an empty object.
    EXPECT_EQ(sounds.recipe("click"), nullptr);
    EXPECT_EQ(sounds.find("tone")->frequency, 22050);
    // "click" gives no frequency, so it gets the default of 44100.
    EXPECT_EQ(sounds.find("click")->frequency, 44100);
}

TEST(SoundCatalogue, AFolderWithoutACatalogueHasNoSounds) {
    TempFolder folder;
    // A missing file is not a fault, unlike a broken one: the catalogue is simply empty, and
    // lookups fail with the usual message.
    const SoundCatalogue& sounds = SoundCatalogue::forFolder(folder.dir());
    EXPECT_EQ(sounds.size(), 0u);
    std::string why;
    EXPECT_EQ(sounds.find("jump", why), nullptr);
    // Only the start of the message is looked for, because the temporary folder's name differs
    // from run to run.
    EXPECT_NE(why.find("no sound \"jump\""), std::string::npos) << why;
}

TEST(SoundCatalogue, AFaultyCatalogueIsRefusedWithFileAndPlace) {
    struct Case {
        const char* text;
        // A JSON Pointer to the faulty value. In such a pointer a "/" inside a key is written
        // "~1", so the clip "a/b" appears as "a~1b".
        const char* place;   // what follows "…/sounds.json"
        const char* reason;
    };
    // A wrong value is placed at its own key, a missing one at the object that lacks it: {"jump":
    // {}} is reported at /clips/jump, not at a "seconds" that is not there. Text that does not
    // parse has no pointer, so the last case expects a line number.
    const Case cases[] = {
        {R"({"clips": {"jump": {"seconds": "long"}}})", ": /clips/jump/seconds: ", "expected a length in seconds above 0, got a string"},
        {R"({"clips": {"jump": {"seconds": 0}}})", ": /clips/jump/seconds: ", "above 0, got 0"},
        {R"({"clips": {"jump": {"seconds": -1.5}}})", ": /clips/jump/seconds: ", "above 0, got -1.5"},
        {R"({"clips": {"jump": {}}})", ": /clips/jump: ", "a clip needs \"seconds\""},
        {R"({"clips": {"jump": 0.35}})", ": /clips/jump: ", "expected an object"},
        {R"({"clips": {"jump": {"seconds": 1, "loudness": 3}}})", ": /clips/jump/loudness: ", "unknown key \"loudness\""},
        {R"({"clips": {"jump": {"seconds": 1, "recipe": "sine"}}})", ": /clips/jump/recipe: ", "a recipe must be an object"},
        {R"({"clips": {"jump": {"seconds": 1, "frequency": 44.1}}})", ": /clips/jump/frequency: ", "whole number"},
        {R"({"clips": {"a/b": {"seconds": 1, "x": 1}}})", ": /clips/a~1b/x: ", "unknown key"},
        {R"({"clips": []})", ": /clips: ", "\"clips\" must be an object"},
        {R"({"clips": {}, "sounds": {}})", ": /sounds: ", "unknown key \"sounds\""},
        {R"({})", ": /: ", "needs a \"clips\" object"},
        {R"([1, 2])", ": /: ", "must be a JSON object"},
        {R"({"clips": {"jump": {"seconds": 1,}}})", ": ", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A folder for each case, because catalogues are shared per folder.
        TempFolder folder;
        folder.write("sounds.json", c.text);
        const std::string file = (folder.dir() / "sounds.json").string();
        const std::string what = loadError([&] { SoundCatalogue::forFolder(folder.dir()); });
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the file and the place. The reason may stand anywhere after
        // that.
        EXPECT_EQ(what.rfind(file + c.place, 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
}

TEST(SoundCatalogue, AFaultIsNotKeptOnceTheFileIsMended) {
    TempFolder folder;
    folder.write("sounds.json", R"({"clips": {"jump": {"seconds": "x"}}})");
    // loadError gives this fixed text when nothing was thrown, so any other text means the file
    // was refused.
    EXPECT_NE(loadError([&] { SoundCatalogue::forFolder(folder.dir()); }), "(no LoadError)");
    folder.write("sounds.json", R"({"clips": {"jump": {"seconds": 0.4}}})");
    // Same folder, asked again: the failed first attempt must leave nothing behind that would be
    // handed out in place of the mended file.
    EXPECT_FLOAT_EQ(SoundCatalogue::forFolder(folder.dir()).find("jump")->length, 0.4f);
}

TEST(SoundCatalogue, ThreadsAskingAtOnceShareOneCatalogue) {
    TempFolder folder;
    folder.write("sounds.json", R"({"clips": {"jump": {"seconds": 0.4}}})");
    // Sized before the threads start, so each writes to its own slot and the vector never
    // reallocates under them; no lock is needed.
    std::vector<const SoundCatalogue*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &SoundCatalogue::forFolder(folder.dir()); });
    // All the slots are read only after every thread has been joined.
    for (auto& t : threads) t.join();
    // One address for all eight: threads that arrive during the first load must get that same
    // catalogue, not build their own.
    for (const SoundCatalogue* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_NE(seen[0]->find("jump"), nullptr);
}

using ClipFields = MediaFixture;

TEST_F(ClipFields, AreGivenByNameInSceneFiles) {
    engine().loadSceneFile(mediaScenes() / "clips.json");
    SceneObject* speaker = scene().find("Speaker");
    ASSERT_NE(speaker, nullptr);
    auto* source = speaker->getComponent<AudioSource>();
    auto* bag = speaker->getComponent<ClipBag>();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(source->clip, sounds(engine().content()).find("walkloop")) << "the catalogue's own clip, shared";
    EXPECT_EQ(source->pitch, 1.5f);
    EXPECT_EQ(source->maxDistance, 40.0f);
    // Guards the access to clips[2] below.
    ASSERT_EQ(bag->clips.size(), 3u);
    EXPECT_EQ(bag->clips[2]->name, "hurt3");
    EXPECT_EQ(bag->single, nullptr);
    // playOnAwake from the file: it sounds from its start step, at its pitch, and loops.
    frames(61);
    EXPECT_TRUE(source->isPlaying());
    // The first of the 61 frames only starts it. The other 60 make 1 s, times pitch 1.5 is 1.5 s
    // of clip, and one round of 0.9 s taken off leaves 0.6 s.
    EXPECT_NEAR(source->time(), std::fmod(60 * kFrame * 1.5f, 0.9f), 1e-3f);
}

TEST_F(ClipFields, AnUnknownOrMistypedClipRefusesTheWholeFile) {
    struct Case {
        const char* file;
        // For the list the pointer stops at the field, and the message says which entry is at
        // fault.
        const char* place;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown_clip.json", ": /objects/0/components/0/clip: ", "AudioSource.clip: no sound \"thunder\" in content/sounds.json"},
        {"unknown_clip_in_list.json", ": /objects/0/components/0/clips: ",
         "ClipBag.clips: entry 1: no sound \"hurt4\" in content/sounds.json"},
        {"clip_not_a_name.json", ": /objects/0/components/0/clip: ", "AudioSource.clip expects the name of a sound, or null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string what = loadError([&] { engine().loadSceneFile(mediaScenes() / c.file); });
        // Searched for inside the message, since the folder's full path comes before the file
        // name.
        EXPECT_NE(what.find(std::string(c.file) + c.place), std::string::npos) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        // The cases share one engine, so an object left by a refused file would also show in the
        // case after it.
        EXPECT_EQ(scene().objectCount(), 0u) << "nothing is loaded";
    }
}

// Builds its own engine on a small content folder, so that the scene is sound and only the
// catalogue it refers to is broken.
TEST(ClipFieldsInAFolder, AFaultySoundCatalogueFailsTheSceneLoadNamingTheCatalogue) {
    TempFolder folder;
    folder.write("build.json", R"({"scenes": ["Room"]})");
    folder.write("sounds.json", R"({"clips": {"jump": {"seconds": true}}})");
    folder.write("scenes/Room.json", R"({"objects": [{"name": "S", "components": [{"type": "AudioSource", "clip": "jump"}]}]})");
    // Made outside loadError: the broken catalogue must not trouble the engine's construction,
    // only the scene load that needs a clip from it.
    Engine engine(EngineOptions{.contentDir = folder.dir()});
    const std::string what = loadError([&] { engine.loadScene("Room"); });
    // The message starts with sounds.json and the place in it, not with the scene file that named
    // the clip.
    EXPECT_EQ(what.rfind((folder.dir() / "sounds.json").string() + ": /clips/jump/seconds: ", 0), 0u) << what;
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

}  // namespace
}  // namespace rl::test

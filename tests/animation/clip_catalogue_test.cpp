// The clip catalogue: the game's clips, faulty catalogue files refused with file and place,
// and clip fields in scene files given by name.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/animation/clip_animation.h"
#include "engine/content/clip_catalogue.h"
#include "engine/engine.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

// Checks how a folder's clips.json becomes a shared ClipCatalogue, and how scene files refer to
// its clips by name. The catalogue tests call ClipCatalogue::forFolder on the game's content or on
// a temporary folder, then look clips up with find. The scene tests load files through an Engine
// and compare the clip pointers in the components with the catalogue's own. Faults come back as
// text from loadError and are matched against the file, the place in its JSON and the reason.
// Because a loaded catalogue is shared per folder, tests that write their own clips.json each use
// a new folder.
constexpr float kFrame = 1.0f / 60;

// These scenes lie outside the game's content folder, yet the clip names in them are looked up in
// the content folder of the engine that loads them.
std::filesystem::path animationScenes() { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "animation"; }

TEST(ClipCatalogue, TheGameContentHoldsTheSoldierAndTurretClips) {
    const ClipCatalogue& clips = ClipCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    // Death is the only clip here that ends; the others loop until something stops or replaces
    // them.
    const std::pair<const char*, WrapMode> expected[] = {
        {"Walk", WrapMode::Loop},  {"Run", WrapMode::Loop},      {"Idle", WrapMode::Loop},
        {"Idle2", WrapMode::Loop}, {"Idle3", WrapMode::Loop},    {"Aim", WrapMode::Loop},
        {"Fire", WrapMode::Loop},  {"Standing", WrapMode::Loop}, {"Death", WrapMode::Once},
        {"TurretIdle", WrapMode::Loop},
    };
    const std::set<std::string> rig = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR", "Rifle"};
    for (const auto& [name, wrap] : expected) {
        SCOPED_TRACE(name);
        AnimationClipRef clip = clips.find(name);
        // Asserted, not just expected, because the lines below dereference the clip.
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->wrapMode, wrap);
        EXPECT_GT(clip->length, 0);
        std::set<std::string> moved;
        for (const auto& track : clip->tracks) {
            moved.insert(track.path);
            // The name is a plain character pointer, so it is made a string to compare the text
            // and not the addresses.
            if (std::string(name) != "TurretIdle") {
                // Every soldier clip poses every part, so handing over from any clip to any
                // other leaves nothing where the last one put it.
                EXPECT_FALSE(track.positions.empty()) << track.path;
                EXPECT_FALSE(track.rotations.empty()) << track.path;
            }
        }
        // Comparing whole sets catches a part that no track moves as well as a track for a part
        // outside the rig. The turret's clip may move its Head and nothing else.
        EXPECT_EQ(moved, std::string(name) == "TurretIdle" ? std::set<std::string>{"Head"} : rig);
    }
    // Compares addresses: the same folder reached through "." and "scenes/.." must give the very
    // same object, not an equal second one.
    EXPECT_EQ(&ClipCatalogue::forFolder(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "." / "scenes" / ".."), &clips)
        << "one catalogue per folder, however the folder is spelt";
}

TEST(ClipCatalogue, KeysAreReadAsTimesWithPositionsAndEulerDegrees) {
    TempFolder folder;
    // Walk is written before Flinch but names() lists Flinch first, so the result is in name
    // order, not file order. Flinch gives only a length, which shows that the wrap mode and the
    // tracks may be left out.
    folder.write("clips.json", R"({"clips": {
        "Walk": {"length": 1.0, "wrap": "loop", "tracks": [
            {"path": "LegL", "rotation": [[0, [20, 0, 0]], [0.5, [-20, 0, 0]], [1, [20, 0, 0]]]},
            {"path": "Body/Hips", "position": [[0.25, [0, 1, 0.5]]], "rotation": [[0, [0, 90, 0]]]}]},
        "Flinch": {"length": 0.3}}})");
    const ClipCatalogue& clips = ClipCatalogue::forFolder(folder.dir());
    EXPECT_EQ(clips.names(), (std::vector<std::string>{"Flinch", "Walk"}));
    const AnimationClipRef walk = clips.find("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->length, 1);
    EXPECT_EQ(walk->wrapMode, WrapMode::Loop);
    ASSERT_EQ(walk->tracks.size(), 2u);
    const auto& leg = walk->tracks[0];
    EXPECT_EQ(leg.path, "LegL");
    // A track may carry only one kind of key; the missing kind is an empty list, not a fault.
    EXPECT_TRUE(leg.positions.empty());
    ASSERT_EQ(leg.rotations.size(), 3u);
    EXPECT_FLOAT_EQ(leg.rotations[1].first, 0.5f);
    // Compared as rotations, since the Euler degrees in the file are converted when read.
    EXPECT_TRUE(sameRotation(leg.rotations[1].second, fromEuler(-20, 0, 0)));
    const auto& hips = walk->tracks[1];
    // A path with a slash names a transform further down, and is kept as written.
    EXPECT_EQ(hips.path, "Body/Hips");
    ASSERT_EQ(hips.positions.size(), 1u);
    // A single key at 0.25 is accepted: a track need not begin at 0 or reach the clip's end.
    EXPECT_FLOAT_EQ(hips.positions[0].first, 0.25f);
    EXPECT_EQ(hips.positions[0].second, Vec3(0, 1, 0.5f));
    EXPECT_TRUE(sameRotation(hips.rotations[0].second, fromEuler(0, 90, 0)));
    const AnimationClipRef flinch = clips.find("Flinch");
    ASSERT_NE(flinch, nullptr);
    EXPECT_EQ(flinch->wrapMode, WrapMode::Once) << "the default";
    EXPECT_TRUE(flinch->tracks.empty());
}

TEST(ClipCatalogue, AnUnknownNameSaysWhichCatalogueLacksIt) {
    std::string why;
    EXPECT_EQ(ClipCatalogue::forFolder(RIDGELINE_CONTENT_DIR).find("Moonwalk", why), nullptr);
    // The whole text is compared, so its wording is fixed here. The scene file tests below expect
    // the same sentence within their own messages.
    EXPECT_EQ(why, "no clip \"Moonwalk\" in content/clips.json");
}

// A missing clips.json is not a fault: the folder gets an empty catalogue, and only looking up a
// name fails.
TEST(ClipCatalogue, AFolderWithoutACatalogueHasNoClips) {
    TempFolder folder;
    const ClipCatalogue& clips = ClipCatalogue::forFolder(folder.dir());
    EXPECT_EQ(clips.size(), 0u);
    std::string why;
    EXPECT_EQ(clips.find("Walk", why), nullptr);
    // Only the part of the message that does not depend on the temporary folder is checked.
    EXPECT_NE(why.find("no clip \"Walk\""), std::string::npos) << why;
}

TEST(ClipCatalogue, AFaultyCatalogueIsRefusedWithFileAndPlace) {
    struct Case {
        const char* text;
        const char* place;  // what follows "…/clips.json"
        const char* reason;
    };
    // A bad value is placed at the value itself, a missing key at the object that lacks it, and a
    // fault of the whole document at "/". In "/clips/a~1b/x" the "~1" stands for the slash in the
    // clip name "a/b", as JSON Pointer writes it, so it is not read as another level. The last row
    // is broken JSON, which has no place inside the document, so its message gives the line
    // instead.
    const Case cases[] = {
        {R"({"clips": {"Walk": {"length": "long"}}})", ": /clips/Walk/length: ", "expected a length in seconds above 0, got a string"},
        {R"({"clips": {"Walk": {"length": 0}}})", ": /clips/Walk/length: ", "above 0, got 0"},
        {R"({"clips": {"Walk": {"wrap": "loop"}}})", ": /clips/Walk: ", "a clip needs \"length\""},
        {R"({"clips": {"Walk": 1}})", ": /clips/Walk: ", "expected an object"},
        {R"({"clips": {"": {"length": 1}}})", ": /clips/: ", "a clip needs a name"},
        {R"({"clips": {"Walk": {"length": 1, "wrap": "pingpong"}}})", ": /clips/Walk/wrap: ", "expected \"once\" or \"loop\", got \"pingpong\""},
        {R"({"clips": {"Walk": {"length": 1, "speed": 2}}})", ": /clips/Walk/speed: ", "unknown key \"speed\""},
        {R"({"clips": {"Walk": {"length": 1, "tracks": {}}}})", ": /clips/Walk/tracks: ", "\"tracks\" must be a list"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": ["LegL"]}}})", ": /clips/Walk/tracks/0: ", "expected a track"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"rotation": [[0, [0, 0, 0]]]}]}}})", ": /clips/Walk/tracks/0: ",
         "a track needs a \"path\""},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": 7, "rotation": [[0, [0, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/path: ", "expected the path of a transform, got a whole number"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL"}]}}})", ": /clips/Walk/tracks/0: ",
         "a track needs \"position\" or \"rotation\" keys"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "scale": []}]}}})", ": /clips/Walk/tracks/0/scale: ",
         "unknown key \"scale\""},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": {}}]}}})",
         ": /clips/Walk/tracks/0/rotation: ", "expected a list of keys [time, [x, y, z]], got an object"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": []}]}}})",
         ": /clips/Walk/tracks/0/rotation: ", "got an empty list"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": [[0, [0, 0, 0]], [1]]}]}}})",
         ": /clips/Walk/tracks/0/rotation/1: ", "expected a key [time, [x, y, z]]"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": [["0", [0, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/rotation/0/0: ", "expected a time in seconds, got a string"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": [[0, [0, 0, 0]], [1.5, [0, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/rotation/1/0: ", "a key's time must lie within the clip, 0 to 1, got 1.5"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "position": [[-0.1, [0, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/position/0/0: ", "got -0.1"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "position": [[0.5, [0, 0, 0]], [0.5, [1, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/position/1/0: ", "key times must rise: 0.5 does not come after 0.5"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "position": [[0, [0, 0]]]}]}}})",
         ": /clips/Walk/tracks/0/position/0/1: ", "expected three numbers [x, y, z], got a list"},
        {R"({"clips": {"Walk": {"length": 1, "tracks": [{"path": "LegL", "rotation": [[0, [0, 0, 0]]]},
                                                        {"path": "LegL", "position": [[0, [0, 0, 0]]]}]}}})",
         ": /clips/Walk/tracks/1/path: ", "\"LegL\" already has a track in this clip"},
        {R"({"clips": {"a/b": {"length": 1, "x": 1}}})", ": /clips/a~1b/x: ", "unknown key"},
        {R"({"clips": []})", ": /clips: ", "\"clips\" must be an object"},
        {R"({"clips": {}, "sounds": {}})", ": /sounds: ", "unknown key \"sounds\""},
        {R"({})", ": /: ", "needs a \"clips\" object"},
        {R"([1, 2])", ": /: ", "must be a JSON object"},
        {R"({"clips": {"Walk": {"length": 1,}}})", ": ", "line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new folder for each row keeps a catalogue from one row from answering for the next.
        TempFolder folder;
        folder.write("clips.json", c.text);
        const std::string file = (folder.dir() / "clips.json").string();
        // If nothing is thrown, loadError returns "(no LoadError)", which fails both checks below.
        const std::string what = loadError([&] { ClipCatalogue::forFolder(folder.dir()); });
        // Searching backwards from position 0 can match only at the start, so the message must
        // open with the full file path followed by the place.
        EXPECT_EQ(what.rfind(file + c.place, 0), 0u) << what;
        // The reason may stand anywhere in the message, so a row can give just the telling part of
        // it.
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
}

// A refused catalogue must not be remembered for its folder: the second call has to read the file
// again and find the corrected length.
TEST(ClipCatalogue, AFaultIsNotKeptOnceTheFileIsMended) {
    TempFolder folder;
    folder.write("clips.json", R"({"clips": {"Walk": {"length": -1}}})");
    // Any other text than this marker means the first file was refused, so the folder has been
    // asked for once before the file is rewritten.
    EXPECT_NE(loadError([&] { ClipCatalogue::forFolder(folder.dir()); }), "(no LoadError)");
    folder.write("clips.json", R"({"clips": {"Walk": {"length": 0.8}}})");
    EXPECT_FLOAT_EQ(ClipCatalogue::forFolder(folder.dir()).find("Walk")->length, 0.8f);
}

// Eight threads ask for a folder that has not been loaded yet; all of them must get the same
// object, with its clips already in it.
TEST(ClipCatalogue, ThreadsAskingAtOnceShareOneCatalogue) {
    TempFolder folder;
    folder.write("clips.json", R"({"clips": {"Walk": {"length": 1}}})");
    // Sized before the threads start and never resized, so each thread can write to its own slot
    // without a lock.
    std::vector<const ClipCatalogue*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it while the threads run; the rest
    // is captured by reference and outlives them thanks to the joins.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &ClipCatalogue::forFolder(folder.dir()); });
    // The slots may be read only after the joins, which make the writes of every thread visible
    // here.
    for (auto& t : threads) t.join();
    for (const ClipCatalogue* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_NE(seen[0]->find("Walk"), nullptr);
}

// GoogleTest builds a new fixture for each test, so each one starts with its own engine and no
// scene loaded.
class ClipFields : public ::testing::Test {
protected:
    Engine engine_{EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR}};
};

TEST_F(ClipFields, AreGivenByNameInSceneFilesAndTheNamedClipPlaysAtStart) {
    engine_.loadSceneFile(animationScenes() / "soldier.json");
    SceneObject* soldier = engine_.scene().find("Soldier");
    ASSERT_NE(soldier, nullptr);
    auto* anim = soldier->getComponent<ClipAnimation>();
    ASSERT_NE(anim, nullptr);
    const ClipCatalogue& catalogue = clipCatalogue(engine_.content());
    // Guards the indexing below, which reaches entry 2.
    ASSERT_EQ(anim->clips.size(), 3u);
    // Clip references are compared as pointers, so an equal copy would fail: objects share the
    // clip and keep their own playing state apart from it.
    EXPECT_EQ(anim->clips[0], catalogue.find("Walk")) << "the catalogue's own clip, shared";
    EXPECT_EQ(anim->clips[2], catalogue.find("Death"));
    EXPECT_EQ(anim->clip, catalogue.find("Idle"));
    EXPECT_TRUE(anim->playAutomatically);

    // One frame is enough for the component to start and play its clip by itself.
    engine_.step(kFrame);
    EXPECT_TRUE(anim->isPlaying("Idle"));
    EXPECT_FALSE(anim->isPlaying("Walk"));
    anim->crossFade("Death", 0.2f);
    // 90 frames are 1.5 s, time for the 0.2 s fade to finish and for Death to run out. Idle loops,
    // so nothing playing afterwards also shows that the fade stopped it.
    for (int i = 0; i < 90; ++i) engine_.step(kFrame);
    EXPECT_FALSE(anim->isPlaying()) << "Death plays once";
    // A clip that has ended leaves its last pose in place, so the body is still down on the
    // ground.
    EXPECT_LT(soldier->findChild("Body")->localPosition().y, 0.1f) << "and leaves him lying";

    SceneObject* turret = engine_.scene().find("Turret");
    ASSERT_NE(turret, nullptr);
    auto* still = turret->getComponent<ClipAnimation>();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(still->clips.empty());
    EXPECT_EQ(still->clip, nullptr);
    // After 91 frames the turret's component, with no clip to play, has still started nothing.
    EXPECT_FALSE(still->isPlaying());
}

TEST_F(ClipFields, AnUnknownOrMistypedClipRefusesTheWholeFile) {
    struct Case {
        const char* file;
        const char* place;
        const char* reason;
    };
    // For a list of clips the place stops at the field, and the reason says which entry is at
    // fault.
    const Case cases[] = {
        {"unknown_clip.json", ": /objects/0/components/0/clip: ", "ClipAnimation.clip: no clip \"Moonwalk\" in content/clips.json"},
        {"unknown_clip_in_list.json", ": /objects/0/components/0/clips: ",
         "ClipAnimation.clips: entry 1: no clip \"Hop\" in content/clips.json"},
        {"clip_not_a_name.json", ": /objects/0/components/0/clip: ", "ClipAnimation.clip expects the name of a clip, or null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string what = loadError([&] { engine_.loadSceneFile(animationScenes() / c.file); });
        // Looks for the file name and place anywhere in the message, as the folder's path may come
        // before them.
        EXPECT_NE(what.find(std::string(c.file) + c.place), std::string::npos) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        // The engine is reused from row to row, so a count of 0 also shows that no earlier file
        // left objects behind.
        EXPECT_EQ(engine_.scene().objectCount(), 0u) << "nothing is loaded";
    }
}

// Needs an engine on its own content folder, so it does without the fixture; GoogleTest does not
// allow TEST and TEST_F under one suite name, hence the separate name.
TEST(ClipFieldsInAFolder, AFaultyClipCatalogueFailsTheSceneLoadNamingTheCatalogue) {
    TempFolder folder;
    folder.write("build.json", R"({"scenes": ["Room"]})");
    // The fault is "wrap", which must be a word and not true or false. The scene itself is sound
    // and names a clip that the file does list.
    folder.write("clips.json", R"({"clips": {"Walk": {"length": 1, "wrap": true}}})");
    folder.write("scenes/Room.json", R"({"objects": [{"name": "S", "components": [{"type": "ClipAnimation", "clip": "Walk"}]}]})");
    // Built outside loadError, so the engine has to start despite the faulty catalogue; the fault
    // must show only when the scene asks for a clip.
    Engine engine(EngineOptions{.contentDir = folder.dir()});
    const std::string what = loadError([&] { engine.loadScene("Room"); });
    // The message must begin with clips.json and not with Room.json, so whoever reads it is sent
    // to the file that needs the change.
    EXPECT_EQ(what.rfind((folder.dir() / "clips.json").string() + ": /clips/Walk/wrap: ", 0), 0u) << what;
    EXPECT_EQ(engine.scene().objectCount(), 0u);
}

}  // namespace
}  // namespace rl::test

// The whole loop as a player's fingers (a script's touches) work it: intro, splash, menu,
// level select, the level's own panels, and the advertisements in between.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "runner.h"

namespace {

// Scripted input: touches count from the bottom-left of the 1280 x 720 headless screen, the
// interface from the top-left, so a tap at interface (x, y) touches (x, 720 - y).
struct Script {
    std::vector<std::string> events;
    Script& tap(double t, float x, float y) {
        events.push_back(fmt::format(R"({{"t": {}, "touch": 0, "phase": "began", "x": {}, "y": {}}})", t, x, 720 - y));
        events.push_back(fmt::format(R"({{"t": {}, "touch": 0, "phase": "ended", "x": {}, "y": {}}})", t + 0.05, x, 720 - y));
        return *this;
    }
    // By frame: a moment counted in frames whatever the clock does.
    Script& tapAtFrame(long frame, float x, float y) {
        events.push_back(fmt::format(R"({{"frame": {}, "touch": 0, "phase": "began", "x": {}, "y": {}}})", frame, x, 720 - y));
        events.push_back(fmt::format(R"({{"frame": {}, "touch": 0, "phase": "ended", "x": {}, "y": {}}})", frame + 2, x, 720 - y));
        return *this;
    }
    Script& keyAtFrame(long frame, const char* key) {
        events.push_back(fmt::format(R"({{"frame": {}, "key": "{}", "down": true}})", frame, key));
        events.push_back(fmt::format(R"({{"frame": {}, "key": "{}", "down": false}})", frame + 2, key));
        return *this;
    }
    std::string json() const {
        std::string s = R"({"events": [)";
        for (std::size_t i = 0; i < events.size(); ++i) s += (i ? ", " : "") + events[i];
        return s + "]}";
    }
};

// The centre of a button the report lists, by the operation and argument it runs.
struct Found {
    bool present = false, covered = false;
    float x = 0, y = 0;
};
Found button(const nlohmann::json& report, const std::string& operation, const std::string& argument = "") {
    for (const auto& b : report["interface"]["buttons"])
        if (b["operation"] == operation && b["argument"] == argument) {
            const auto& r = b["rect"];
            return {true, b["covered"].get<bool>(), r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
        }
    return {};
}

std::vector<int> openLevels(const nlohmann::json& report) {
    std::vector<int> open;
    for (int l = 1; l <= 12; ++l) {
        const Found f = button(report, "Selectlevel", fmt::format("1.{}", l));
        if (f.present && !f.covered) open.push_back(l);
    }
    return open;
}

}  // namespace

TEST_F(ScenarioTest, LeftAloneTheIntroEndsAndTheSplashGivesWayToTheMenuThreeSecondsLater) {
    for (const auto& [seconds, scene] : std::vector<std::pair<const char*, const char*>>{{"3", "Intro"}, {"5", "Splash"}, {"7.5", "Menu"}}) {
        const RunResult r = run({"--headless", "--seconds", seconds, "--prefs", path("prefs.json").string(), "--report", path("r.json").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readJson(path("r.json"))["scene"], scene) << "after " << seconds << " s";
    }
}

TEST_F(ScenarioTest, APlayerTapsFromTheIntroThroughTheMenuAndTheLevelSelectIntoTheFirstLevelAtAnyFrameRate) {
    // The intro skipped at 0.5 s, the menu up 3 s later; Start, then the first mission.
    write("taps.json", Script{}.tap(0.5, 640, 360).tap(4.5, 640, 290).tap(5.0, 180, 250).json());
    for (const bool adsReady : {false, true})
        for (const char* fps : {"30", "60", "120"}) {
            std::vector<std::string> args{"--headless", "--seconds", "6", "--fps", fps, "--input", path("taps.json").string(),
                                          "--prefs", path(fmt::format("prefs{}{}.json", fps, adsReady)).string(), "--report",
                                          path("r.json").string()};
            if (adsReady) args.push_back("--ads-ready");
            const RunResult r = run(args);
            ASSERT_EQ(r.status, 0) << r.err;
            const auto j = readJson(path("r.json"));
            const std::string at = fmt::format("{} fps, ads {}ready", fps, adsReady ? "" : "not ");
            EXPECT_EQ(j["scene"], "Level1.1") << at;
            EXPECT_EQ(j["level"]["levelComplete"], false) << at;
            // The menu started the layer and, on this first run, recorded that no consent was given.
            EXPECT_EQ(j["advertising"]["initialized"], true) << at;
            EXPECT_EQ(j["advertising"]["consentSet"], true) << at;
            // Play started from the menu: a banner at the bottom, and the chosen level behind an
            // advertisement when one was ready.
            if (adsReady) {
                EXPECT_EQ(j["advertising"]["banner"]["position"], "bottom") << at;
                EXPECT_EQ(j["advertising"]["fullScreen"]["kind"], "interstitial") << at;
            } else {
                EXPECT_TRUE(j["advertising"]["banner"].is_null()) << at;
                EXPECT_TRUE(j["advertising"]["fullScreen"].is_null()) << at;
            }
        }
}

TEST_F(ScenarioTest, TheLevelSelectOpensOnlyTheFirstLevelAtFirstAndLevel4OnceLevel3IsWon) {
    // The game's content with stand-ins for levels 2 to 4, which are not built yet.
    const auto content = path("content");
    std::filesystem::copy(RIDGELINE_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const std::string standIn = read(std::string(RIDGELINE_TEST_SCENES) + "/frontend/standin_level.json");
    for (int l = 2; l <= 4; ++l) {
        std::string scene = standIn;
        scene.replace(scene.find("NAME"), 4, fmt::format("Level1.{}", l));
        write(fmt::format("content/scenes/Level1.{}.json", l), scene);
    }
    const auto prefs = path("prefs.json").string(), report = path("r.json").string();
    const auto levelSelect = [&] {
        const RunResult r = run({"--headless", "--content", content.string(), "--scene", "LevelScreen1", "--frames", "2", "--prefs", prefs,
                                 "--report", report});
        EXPECT_EQ(r.status, 0) << r.err;
        return readJson(report);
    };
    EXPECT_EQ(openLevels(levelSelect()), std::vector<int>{1});

    // Level 3 won (a stand-in with nothing to defeat): level 4 is open on the next visit.
    ASSERT_EQ(run({"--headless", "--content", content.string(), "--scene", "Level1.3", "--seconds", "3", "--prefs", prefs}).status, 0);
    const auto j = levelSelect();
    EXPECT_EQ(openLevels(j), (std::vector<int>{1, 4}));

    // A tap on a covered level does nothing; on an open one it loads that level.
    const Found two = button(j, "Selectlevel", "1.2"), four = button(j, "Selectlevel", "1.4");
    write("taps.json", Script{}.tap(0.2, two.x, two.y).tap(0.5, four.x, four.y).json());
    for (const auto& [seconds, scene] : std::vector<std::pair<const char*, const char*>>{{"0.4", "LevelScreen1"}, {"1", "Level1.4"}}) {
        const RunResult r = run({"--headless", "--content", content.string(), "--scene", "LevelScreen1", "--seconds", seconds, "--input",
                                 path("taps.json").string(), "--prefs", prefs, "--report", report});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readJson(report)["scene"], scene) << "after " << seconds << " s";
    }
}

TEST_F(ScenarioTest, PauseShowsAnAdvertisementResumeShowsNoneAndRestartReloadsTheLevel) {
    // At 60 fps: P pauses at frame 60 and an advertisement comes up; its close button shows
    // after three seconds; then Resume. A second pause, its advertisement closed, then Restart,
    // which starts the level again unpaused. The game clock runs on through a pause.
    const Script script = Script{}
                              .keyAtFrame(60, "P")
                              .tapAtFrame(260, 1140, 75)   // close the advertisement
                              .tapAtFrame(280, 340, 505)   // Resume
                              .keyAtFrame(320, "P")
                              .tapAtFrame(520, 1140, 75)   // close it
                              .tapAtFrame(540, 640, 505);  // Restart
    write("taps.json", script.json());
    struct Step {
        const char* frames;
        bool paused;
        int interstitials;
    };
    for (const Step& s : std::vector<Step>{{"100", true, 1}, {"300", false, 1}, {"360", true, 2}, {"560", false, 2}}) {
        const RunResult r = run({"--headless", "--scene", "Level1.1", "--frames", s.frames, "--ads-ready", "--input", path("taps.json").string(),
                                 "--prefs", path("prefs.json").string(), "--report", path("r.json").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = readJson(path("r.json"));
        const std::string at = std::string("after frame ") + s.frames;
        EXPECT_EQ(j["level"]["gamePaused"], s.paused) << at;
        EXPECT_EQ(j["ui"]["gamePauseUI"], s.paused) << at;
        EXPECT_EQ(j["advertising"]["interstitialsShown"], s.interstitials) << at;
        EXPECT_EQ(j["scene"], "Level1.1") << at;
    }
    // Restarted: the same build position, at once (no loading screen in between).
    const auto j = readJson(path("r.json"));
    EXPECT_EQ(j["buildIndex"], 4);
    EXPECT_EQ(j["level"]["levelComplete"], false);
}

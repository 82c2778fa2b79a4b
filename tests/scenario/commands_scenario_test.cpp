// The input script's commands in whole runs of the game, and runs that go from scene to scene:
// the report's "scenes" says which ran, from when and for how long.
#include <string>

#include <fmt/format.h>

#include "runner.h"

namespace {

class Commands : public ScenarioTest {
protected:
    // A headless run of `events` (the script's array, inside) with `args`; its report.
    nlohmann::json runScript(const std::string& events, std::vector<std::string> args) {
        write("input.json", R"({"events": [)" + events + "]}");
        args.insert(args.end(), {"--headless", "--input", path("input.json").string(), "--report", path("report.json").string()});
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status == 0 ? readJson(path("report.json")) : nlohmann::json();
    }
    // The frames and seconds of the report's scenes add up to the run's.
    static void expectScenesCoverTheRun(const nlohmann::json& report) {
        long long frames = 0;
        double seconds = 0;
        for (const auto& s : report["scenes"]) {
            EXPECT_EQ(s["fromFrame"].get<long long>(), frames + 1) << s;
            frames += s["frames"].get<long long>();
            seconds += s["seconds"].get<double>();
        }
        EXPECT_EQ(frames, report["frames"].get<long long>());
        EXPECT_NEAR(seconds, report["gameTime"].get<double>(), 1e-9);
        EXPECT_EQ(report["scenes"].back()["scene"], report["scene"]);
    }
};

TEST_F(Commands, DamageSentToThePlayerTakesItsHealth) {
    const auto quiet = runScript(R"({"t": 0.5, "timeScale": 1})", {"--scene", "Level1.1", "--seconds", "1"});
    const auto hurt = runScript(R"({"t": 0.5, "send": "Damage", "to": "Player", "arg": 10})", {"--scene", "Level1.1", "--seconds", "1"});
    ASSERT_TRUE(quiet.is_object() && hurt.is_object());
    EXPECT_FLOAT_EQ(hurt["level"]["playerHealth"].get<float>(), quiet["level"]["playerHealth"].get<float>() - 10);
}

TEST_F(Commands, PauseTimeScaleAndWeaponSwitchShowInTheReport) {
    const auto plain = runScript(R"({"t": 0.5, "timeScale": 1})", {"--scene", "Level1.1", "--frames", "120"});
    const auto r = runScript(R"({"t": 0.5, "pause": true}, {"frame": 60, "timeScale": 0.25}, {"frame": 30, "switchWeapon": true})",
                             {"--scene", "Level1.1", "--frames", "120"});
    ASSERT_TRUE(plain.is_object() && r.is_object());
    EXPECT_NE(r["player"]["weapon"], plain["player"]["weapon"]);
    EXPECT_EQ(r["level"]["gamePaused"], true);
    EXPECT_EQ(r["ui"]["gamePauseUI"], true);  // through the level's own menu
    EXPECT_EQ(r["timeScale"], 0.25);
    EXPECT_EQ(r["frames"], 120);
    // Frame 60 took its time before the script ran: 60 frames at full speed, 60 at a quarter.
    EXPECT_NEAR(r["gameTime"].get<double>(), (60 + 60 * 0.25) / 60, 1e-5);
}

TEST_F(Commands, LoadByNameSwitchesSceneAndTheScenesListSaysWhen) {
    const auto r = runScript(R"({"frame": 30, "load": "Menu"})", {"--scene", "Level1.1", "--seconds", "2"});
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["scene"], "Menu");
    ASSERT_EQ(r["scenes"].size(), 2u) << r["scenes"];
    EXPECT_EQ(r["scenes"][0]["scene"], "Level1.1");
    EXPECT_EQ(r["scenes"][0]["frames"], 30);  // the switch comes at the end of the command's frame
    EXPECT_EQ(r["scenes"][1]["scene"], "Menu");
    EXPECT_EQ(r["scenes"][1]["buildIndex"], 2);
    EXPECT_EQ(r["scenes"][1]["fromFrame"], 31);
    expectScenesCoverTheRun(r);
}

TEST_F(Commands, BadTargetsStopTheRunWithFileAndPlace) {
    struct Case {
        const char* events;
        const char* place;
        const char* reason;
        bool recorded = false;  // with --record: a demo could not replay the command
    };
    const Case cases[] = {
        {R"({"t": 0, "axis": "Vertical", "value": 1}, {"t": 0.5, "send": "Damage", "to": "Nobody", "arg": 10})", "/events/1/to: ",
         "no object named or tagged \"Nobody\" in scene \"Level1.1\""},
        {R"({"t": 0.5, "load": "Level9.9"})", "/events/0/load: ", "no scene named \"Level9.9\" in the build order"},
        {R"({"t": 0, "axis": "Vertical", "value": 1}, {"t": 0.5, "timeScale": 0.5})", "/events/1/timeScale: ", "record without it", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.events);
        write("bad.json", std::string(R"({"events": [)") + k.events + "]}");
        std::filesystem::remove(path("report.json"));
        std::vector<std::string> args{"--headless", "--scene", "Level1.1", "--seconds", "1", "--input", path("bad.json").string(),
                                      "--report", path("report.json").string()};
        if (k.recorded) args.insert(args.end(), {"--record", path("demo.jsonl").string()});
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 1);
        const auto lines = r.errLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("ridgeline: " + path("bad.json").string() + ": " + k.place, 0), 0u) << r.err;
        EXPECT_NE(lines.back().find(k.reason), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(path("report.json")));
    }
}

// The play command's taps from the intro through the menus into Level1.1, then the pause and
// the pause panel's way back to the menu: the game's own loads, followed by the run.
TEST_F(Commands, ARunFromTheMenuIntoALevelAndBackListsEveryScene) {
    const std::string intoLevel = R"({"t": 0.5, "touch": 0, "phase": "began", "x": 640, "y": 360},
        {"t": 0.55, "touch": 0, "phase": "ended", "x": 640, "y": 360},
        {"t": 4.5, "touch": 0, "phase": "began", "x": 640, "y": 430},
        {"t": 4.55, "touch": 0, "phase": "ended", "x": 640, "y": 430},
        {"t": 5.0, "touch": 0, "phase": "began", "x": 180, "y": 470},
        {"t": 5.05, "touch": 0, "phase": "ended", "x": 180, "y": 470},
        {"t": 8.0, "pause": true})";
    const auto paused = runScript(intoLevel, {"--seconds", "8.5"});
    ASSERT_TRUE(paused.is_object());
    ASSERT_EQ(paused["scene"], "Level1.1");
    float x = -1, y = -1;
    for (const auto& b : paused["interface"]["buttons"])
        if (b["operation"] == "ReturnToMenu" && b["covered"] == false) {
            x = b["rect"][0].get<float>() + b["rect"][2].get<float>() / 2;
            y = 720 - (b["rect"][1].get<float>() + b["rect"][3].get<float>() / 2);  // touches count from the bottom
        }
    ASSERT_GE(x, 0) << "no menu button on the pause panel";

    const auto back = runScript(intoLevel + fmt::format(R"(, {{"t": 9, "touch": 0, "phase": "began", "x": {}, "y": {}}},
        {{"t": 9.05, "touch": 0, "phase": "ended", "x": {}, "y": {}}})", x, y, x, y),
                                {"--seconds", "14"});
    ASSERT_TRUE(back.is_object());
    std::vector<std::string> names;
    for (const auto& s : back["scenes"]) names.push_back(s["scene"].get<std::string>());
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names.front(), "Intro");
    EXPECT_NE(std::find(names.begin(), names.end(), "Level1.1"), names.end()) << back["scenes"];
    EXPECT_EQ(names.back(), "Menu") << back["scenes"];
    EXPECT_EQ(back["frames"], 14 * 60);  // --seconds counts across the scenes
    expectScenesCoverTheRun(back);
}

}  // namespace

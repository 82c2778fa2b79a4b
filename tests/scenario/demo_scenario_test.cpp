// Demos: a recorded session replays headless bit for bit, and a demo that does not match the
// game (a changed state, another game version, a cut or broken file, a scene the game lacks)
// stops with one line naming the file, the place and the reason.
#include <filesystem>
#include <functional>
#include <string>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "runner.h"

namespace {

// A final newline adds no empty entry, so entry i is line i + 1 of the file.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}
std::string joined(const std::vector<std::string>& ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\n";
    return s;
}

// Each test works in its own folder: record() leaves input.json and demo.jsonl there, and replay()
// puts its report beside them.
class DemoScenario : public ScenarioTest {
protected:
    // A few seconds in a small level: walking, turning, firing, strafing.
    // Preferences of every kind, which the demo carries to the replay.
    void writePrefs() { write("prefs.json", R"({"level1:2": 1, "LookSensitivity": 0.37, "PlayerName": "Ada"})"); }
    std::string record() {
        writePrefs();
        // The turn at 0.5 s comes before the first check at 1 s; the mismatch test alters it and
        // expects that check to notice.
        write("input.json", R"({"events": [{"t": 0.2, "axis": "Vertical", "value": 1}, {"t": 0.5, "axis": "Mouse X", "value": 30},
            {"t": 0.9, "axis": "Mouse X", "value": 0}, {"t": 1.0, "button": "Fire1", "down": true},
            {"t": 1.6, "button": "Fire1", "down": false}, {"t": 2.0, "axis": "Horizontal", "value": -1}]})");
        const RunResult r = run({"--headless", "--scene-file", scene("vehicle_and_tower.json"), "--seconds", "3.5", "--input",
                                 path("input.json").string(), "--prefs", path("prefs.json").string(), "--record", path("demo.jsonl").string()});
        // EXPECT, because ASSERT cannot be used in a function that returns a value. If no demo was
        // written, read() gives empty text and the callers stop at their size check.
        EXPECT_EQ(r.status, 0) << r.err;
        return read(path("demo.jsonl"));
    }
    // Passes no --prefs: the preferences have to come out of the demo.
    RunResult replay(const std::string& file) { return run({"--headless", "--replay", file, "--report", path("replay.json").string()}); }
};

TEST_F(DemoScenario, ARecordedSessionReplaysToTheSameStateAndReport) {
    const std::string demo = record();
    const auto ls = lines(demo);
    ASSERT_GE(ls.size(), 5u);
    int checks = 0;
    // Each line must be JSON by itself, or parse throws and the test fails. Checks fall at 1, 2
    // and 3 s, and the closing line carries the fourth "h".
    for (const auto& l : ls) checks += nlohmann::json::parse(l).contains("h");
    EXPECT_EQ(checks, 4) << "one check a second, and the last line";

    const RunResult r = replay(path("demo.jsonl").string());
    ASSERT_EQ(r.status, 0) << r.err;
    // 3.5 s at 60 frames a second is 210 frames. The closing line is not counted among the checks
    // here, hence 3 and not 4.
    EXPECT_NE(r.out.find("210 frames, 3 checks, every one as recorded"), std::string::npos) << r.out;
    // The replay ends where the recorded run did.
    writePrefs();
    // A run stores preferences in the file it is given, so they are written afresh for this one to
    // start from the same values. input.json is still the one record() wrote.
    const RunResult again = run({"--headless", "--scene-file", scene("vehicle_and_tower.json"), "--seconds", "3.5", "--input",
                                 path("input.json").string(), "--prefs", path("prefs.json").string(), "--report", path("run.json").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readJson(path("replay.json"))["player"], readJson(path("run.json"))["player"]);
    EXPECT_EQ(readJson(path("replay.json"))["level"], readJson(path("run.json"))["level"]);
    EXPECT_EQ(readJson(path("replay.json"))["scenes"], readJson(path("run.json"))["scenes"]);
}

TEST_F(DemoScenario, ADemoThatDoesNotMatchStopsWithOneLineNamingItsPlace) {
    const auto ls = lines(record());
    ASSERT_GE(ls.size(), 5u);
    // Gives the index of the first matching line, or ls.size() when none matches, which the
    // ASSERT_LT lines below catch before the index is used.
    auto lineOf = [&](const std::function<bool(const nlohmann::json&)>& pred) {
        for (std::size_t i = 0; i < ls.size(); ++i)
            if (pred(nlohmann::json::parse(ls[i]))) return i;
        return ls.size();
    };
    // The closing line has an "h" too; its "end" tells it apart from the checks made during play.
    const std::size_t firstCheck = lineOf([](const nlohmann::json& j) { return j.contains("h") && !j.contains("end"); });
    const std::size_t turn = lineOf([](const nlohmann::json& j) { return j.contains("a") && j["a"].contains("Mouse X"); });
    ASSERT_LT(firstCheck, ls.size());
    // A turn after the first check could not make frame 60 differ, as the "changed input" case
    // expects.
    ASSERT_LT(turn, firstCheck);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> tamper;
        std::string expected;  // in the one line on standard error
    };
    // The returned function keeps its own copy of f, since the lambda passed in is a temporary
    // that is gone by the time the case runs.
    auto edit = [](std::size_t at, const std::function<void(nlohmann::json&)>& f) {
        return [at, f](std::vector<std::string>& v) {
            auto j = nlohmann::json::parse(v[at]);
            f(j);
            v[at] = j.dump();
        };
    };
    const std::string file = path("tampered.jsonl").string();
    const std::vector<Case> cases = {
        {"changed hash", edit(firstCheck, [](nlohmann::json& j) { j["h"] = "0123456789abcdef"; }),
         fmt::format("{}:{}: frame ", file, firstCheck + 1)},
        // Another turn of the view: the player is the first part of the state that differs.
        {"changed input", edit(turn, [](nlohmann::json& j) { j["a"]["Mouse X"] = 10; }),
         fmt::format("{}:{}: frame 60 (game time 1.000 s): the state differs from the recording: \"player\" differs", file, firstCheck + 1)},
        {"truncated", [](std::vector<std::string>& v) { v.pop_back(); }, fmt::format("{}:{}: truncated", file, ls.size() - 1)},
        {"cut mid-line", [](std::vector<std::string>& v) { v.back().resize(v.back().size() / 2); }, fmt::format("{}:{}: ", file, ls.size())},
        {"other version", edit(0, [](nlohmann::json& j) { j["game"] = "ridgeline 0.9"; }),
         fmt::format("{}:1: recorded by game version \"ridgeline 0.9\"", file)},
        {"unknown scene", edit(0, [](nlohmann::json& j) {
             // The recording was made with --scene-file; that entry makes way for a scene name,
             // which is then looked up in the build order.
             j.erase("sceneFile");
             j["scene"] = "Level9.9";
         }),
         fmt::format("{}:1: no scene \"Level9.9\" in the build order", file)},
        // A hand-edited input of the wrong shape is refused where it stands, not when replayed.
        {"axis not a number", edit(turn, [](nlohmann::json& j) { j["a"]["Mouse X"] = "fast"; }),
         fmt::format("{}:{}: \"a\": \"Mouse X\" must be numbers", file, turn + 1)},
        {"button not a flag", edit(turn, [](nlohmann::json& j) { j["b"] = {{"Fire1", 1}}; }),
         fmt::format("{}:{}: \"b\": \"Fire1\" must be true or false", file, turn + 1)},
        {"screen cut short", edit(turn, [](nlohmann::json& j) { j["s"] = {1280}; }),
         fmt::format("{}:{}: \"s\" must be [width, height] in pixels", file, turn + 1)},
        {"preference of no kind", edit(0, [](nlohmann::json& j) { j["prefs"]["LookSensitivity"] = {"f", -1}; }),
         fmt::format("{}:1: preference \"LookSensitivity\" must be", file)},
        {"unknown touch phase", edit(turn, [](nlohmann::json& j) { j["t"] = {{0, "hovering", 10, 10}}; }),
         fmt::format("{}:{}: \"t\": a touch must be [id, phase, x, y]", file, turn + 1)},
    };
    for (const Case& c : cases) {
        // A new copy for each case, so that changes do not add up.
        auto tampered = ls;
        c.tamper(tampered);
        write("tampered.jsonl", joined(tampered));
        const RunResult r = replay(file);
        EXPECT_NE(r.status, 0) << c.name;
        // ASSERT, because the next line reads entry 0.
        ASSERT_EQ(r.errLines().size(), 1u) << c.name << ": " << r.err;
        // rfind from position 0 matches only at the start of the line, so the message must begin
        // with the file and place.
        EXPECT_EQ(r.errLines()[0].rfind("ridgeline: " + c.expected, 0), 0u) << c.name << ": " << r.err;
    }
}

TEST_F(DemoScenario, ReplayTakesItsSettingsFromTheDemo) {
    // The test never writes any.jsonl: the clash with --seed has to be reported without a demo to
    // read.
    const RunResult r = run({"--replay", path("any.jsonl").string(), "--seed", "3"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--replay takes the scene, seed, clock and input from the demo"), std::string::npos) << r.err;
}

// Every demo the game ships plays as it was recorded.
TEST_F(DemoScenario, EveryShippedDemoReplaysAsRecorded) {
    const std::filesystem::path folder = std::filesystem::path(RIDGELINE_CONTENT_DIR) / "demos";
    // directory_iterator throws on a folder that does not exist, so the test is skipped first.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no content/demos yet";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".jsonl") continue;
        const RunResult r = replay(entry.path().string());
        // EXPECT lets the remaining demos run after one fails, and the message names the one that
        // did.
        EXPECT_EQ(r.status, 0) << entry.path() << ": " << r.err;
    }
}

}  // namespace

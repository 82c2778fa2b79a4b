/*
 * Runs the game from its command line and checks its exit status, console output, report and
 * preferences file. The tests cover a level won, repeatable runs, refused arguments and files, a
 * damaged preferences file, a level in progress and a start without a display. Each run is given a
 * preferences file in the test's own folder, so what one test stores does not reach another.
 */
#include <stdlib.h>
#include <sys/wait.h>

#include <utility>
#include <vector>

#include "runner.h"

TEST_F(ScenarioTest, ALevelWithNoObjectivesCompletesUnlocksTheNextLevelAndShowsItsPanel) {
    const auto prefs = path("prefs.json"), report = path("report.json");
    const RunResult r = run({"--headless", "--scene-file", scene("empty_objectives.json"), "--seconds", "3", "--prefs",
                             prefs.string(), "--report", report.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(report);
    EXPECT_EQ(j["scene"], "Level1.1");
    // 3 s at the default 60 frames a second.
    EXPECT_EQ(j["frames"], 180);
    EXPECT_EQ(j["level"]["levelComplete"], true);
    EXPECT_EQ(j["level"]["gameOver"], false);
    EXPECT_EQ(j["ui"]["nextLevelUI"], true);
    EXPECT_EQ(j["ui"]["gamePlayUI"], false);
    EXPECT_EQ(j["ui"]["GUIelements"], false);
    EXPECT_EQ(j["preferences"]["level1:2"], 1);
    // Winning opens just the next level: the mark for level 2 is set and the one for level 3 stays
    // 0.
    EXPECT_EQ(j["preferences"]["level1:3"], 0);
    EXPECT_EQ(j["player"]["position"], nlohmann::json::array({1.0, 2.0, 3.0}));
    EXPECT_EQ(j["activeObjectsPerTag"]["Player"], 1);
    // The same mark is in the preferences file itself, for the next run.
    const auto stored = readJson(prefs);
    // The file stores each value under its type, {"int": 1}, where the report shows the plain
    // number 1.
    EXPECT_EQ(stored["values"]["level1:2"], nlohmann::json({{"int", 1}}));
    EXPECT_NE(r.out.find("next-level panel shown"), std::string::npos);
}

TEST_F(ScenarioTest, TwoRunsWithTheSameSceneSeedAndInputWriteIdenticalReports) {
    // One event is placed by time and one by frame. At 60 frames a second 0.5 s is frame 30, so
    // the second event takes effect first.
    write("input.json", R"({"events": [{"t": 0.5, "axis": "Vertical", "value": 1}, {"frame": 10, "button": "Fire1", "down": true}]})");
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        const auto report = path("report" + std::to_string(i) + ".json");
        // Each run has its own preferences file; with a shared one the second run could start from
        // what the first had stored.
        const RunResult r = run({"--headless", "--scene", "Level1.1", "--frames", "200", "--seed", "7", "--input",
                                 path("input.json").string(), "--prefs", path("prefs" + std::to_string(i) + ".json").string(),
                                 "--report", report.string(), "--log", path("log.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        reports[i] = read(report);
    }
    // Compared as text, so key order and number formatting have to agree as well as the values.
    EXPECT_EQ(reports[0], reports[1]);
}

TEST_F(ScenarioTest, BadCommandLinesAndBadFilesExitWithOneClearLine) {
    // The event has no "value", which the /events/0/value case below expects to be named.
    write("bad_input.json", R"({"events": [{"t": 1, "axis": "Vertical"}]})");
    // A build order naming a level whose scene is not written yet (the game's own levels all are).
    std::filesystem::create_directories(path("unbuilt"));
    write("unbuilt/build.json", R"({"scenes": ["Level1.12"]})");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each text is only a part of the expected line, so messages may say more around it, such as
    // the full path of a file.
    const Case cases[] = {
        {{"--headless", "--bogus"}, "unknown option --bogus"},
        {{"--headless", "--scene"}, "--scene needs a value"},
        {{"--headless", "--fps", "fast"}, "--fps needs a number"},
        {{"--headless", "--frames", "-3"}, "--frames needs a whole number"},
        {{"--headless", "--seconds", "1", "--frames", "2"}, "cannot be combined"},
        {{"--headless", "--log-level", "loud"}, "--log-level needs"},
        {{"--headless", "--scene", "Level9.9"}, "no scene \"Level9.9\" in the build order"},
        {{"--headless", "--content", path("unbuilt").string(), "--scene", "Level1.12"}, "has no scene file yet"},
        {{"--headless", "--scene-file", scene("syntax_error.json")}, "syntax_error.json: parse error at line 4, column 18"},
        {{"--headless", "--scene-file", scene("wrong_type.json")},
         "wrong_type.json: /objects/0/components/0/levelObjective: LevelLogic.levelObjective expects a list, each entry a string, got a string"},
        {{"--headless", "--scene", "Level1.1", "--input", path("bad_input.json").string()}, "/events/0/value: \"value\" must be a number"},
        {{"--headless", "--scene", "Level1.1", "--input", path("absent.json").string()}, "absent.json: cannot be read"},
        {{"--headless", "--content", path("no_such_folder").string()}, "no_such_folder/build.json: cannot be read"},
        {{"--window", "wide"}, "--window needs a size such as 1600x720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = c.args;
        // Added at the end, --prefs directly follows the bare --scene of the second case. The
        // program must still say that --scene needs a value and not take --prefs as the scene's
        // name.
        args.insert(args.end(), {"--prefs", path("prefs.json").string()});
        const RunResult r = run(args);
        EXPECT_NE(r.status, 0);
        const auto lines = r.errLines();
        // ASSERT, because lines[0] is read next; a second line on standard error also fails the
        // case.
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].rfind("ridgeline: ", 0), 0u) << lines[0];
    }
}

TEST_F(ScenarioTest, ACorruptPreferencesFileIsKeptAsideAndTheRunStartsWithDefaults) {
    // JSON that breaks off where the value of level1:2 should stand, so it cannot be parsed.
    const std::string garbage = "{\"format\": \"ridgeline-preferences\", \"values\": {\"level1:2\": ";
    write("prefs.json", garbage);
    const RunResult r = run({"--headless", "--scene-file", scene("empty_objectives.json"), "--seconds", "3", "--prefs",
                             path("prefs.json").string(), "--report", path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The damaged text must be kept byte for byte under the new name, and the message on standard
    // error must name that file.
    EXPECT_EQ(read(path("prefs.json.unreadable")), garbage);
    EXPECT_NE(r.err.find("prefs.json.unreadable"), std::string::npos);
    // prefs.json itself is written anew and holds the unlock earned in this run.
    EXPECT_EQ(readJson(path("prefs.json"))["values"]["level1:2"], nlohmann::json({{"int", 1}}));
}

TEST_F(ScenarioTest, ThePlayersDefaultRunReportsTheFirstLevelInProgress) {
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--seconds", "2", "--prefs", path("prefs.json").string(),
                             "--report", path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(path("report.json"));
    EXPECT_EQ(j["buildIndex"], 4);
    EXPECT_EQ(j["level"]["levelComplete"], false);
    // Checked to be above zero first, so that the comparison below cannot pass as 0 against 0.
    EXPECT_GT(j["level"]["enemyTerroristInScene"].get<int>(), 0);
    EXPECT_EQ(j["level"]["enemyTerroristInScene"], j["activeObjectsPerTag"]["Terrorist"]);
}

TEST_F(ScenarioTest, WithoutADisplayThePlayCommandSaysSoOnceAndPlaysTheHeadlessDemo) {
    // Neither X nor Wayland for the program; this process's own settings come back afterwards.
    std::vector<std::pair<const char*, std::string>> kept;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        // The value is copied into a string before unsetenv, after which the pointer from getenv
        // may no longer be valid. A variable that was not set is not kept, and so stays unset
        // afterwards.
        if (const char* value = std::getenv(name)) kept.emplace_back(name, value);
        ::unsetenv(name);
    }
    const RunResult r = run({"--prefs", path("prefs.json").string()});
    // Restored before the first ASSERT, which would leave the test early and pass the changed
    // environment on to later tests.
    for (const auto& [name, value] : kept) ::setenv(name, value.c_str(), 1);
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole of standard error is compared, so one extra line fails the test.
    EXPECT_EQ(r.err, "ridgeline: no display here (DISPLAY is not set); running the headless demo instead\n")
        << "one line, the game's diagnostic lines kept off the console";
    // From the intro, through the menu and the level select, into the first level.
    EXPECT_EQ(r.out.rfind("Level1.1: 960 frames, 16.00 s of game time\n", 0), 0u) << r.out;
    // The 960 frames are 16 s at 60 a second, and at that point the level is neither won nor lost.
    EXPECT_NE(r.out.find("level in progress"), std::string::npos) << r.out;
}

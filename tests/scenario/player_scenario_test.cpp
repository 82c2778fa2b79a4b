/*
 * Checks player movement and damage by the state the game reports at the end of a short headless
 * run. Each test writes or picks a scene, runs the program in the test's folder, requires exit
 * status 0 and only then reads report.json. Only the final state is seen, so speeds are checked as
 * the distance covered in a known time. In a position, index 1 is the height and index 2 the way
 * forward.
 */
#include <array>
#include <cmath>
#include <fstream>

#include "runner.h"

namespace {
std::string course() { return std::string(RIDGELINE_TEST_SCENES) + "/player/course.json"; }
}  // namespace

TEST_F(ScenarioTest, TwoSecondsOfForwardWalkAboutEightUnitsAndRunningDoublesIt) {
    struct Case {
        const char* input;
        double distance;
    };
    // Walking covers 4 units a second, so 2 s give 8. In the second case 0.5 s of walking gives 2
    // and 1.5 s at 8 units a second gives 12, 14 in all.
    const Case cases[] = {
        {R"({"events": [{"t": 0, "axis": "Vertical", "value": 1}]})", 8},
        // Running needs forward speed first: the button comes once the player walks.
        {R"({"events": [{"t": 0, "axis": "Vertical", "value": 1}, {"t": 0.5, "button": "Fire2", "down": true}]})", 2 + 1.5 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        write("input.json", c.input);
        const RunResult r = run({"--headless", "--scene-file", course(), "--seconds", "2", "--input", path("input.json").string(),
                                 "--prefs", path("prefs.json").string(), "--report", path("report.json").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto j = readJson(path("report.json"));
        // The final position is taken as the distance, which holds only while the course starts
        // the player at 0 on this axis.
        EXPECT_NEAR(j["player"]["position"][2].get<double>(), c.distance, 0.4);
        EXPECT_EQ(j["player"]["hitpoints"], 100);
    }
}

TEST_F(ScenarioTest, EnoughDamageLosesTheLevel) {
    write("input.json", R"({"events": []})");
    const RunResult r = run({"--headless", "--scene-file", std::string(RIDGELINE_TEST_SCENES) + "/player/fall.json", "--seconds", "4",
                             "--prefs", path("prefs.json").string(), "--report", path("report.json").string()});
    // Losing the level is a normal end for the program, so the status is still 0.
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(path("report.json"));
    // The last blow may take the hitpoints below zero, so this is not a test for exactly 0.
    EXPECT_LE(j["player"]["hitpoints"].get<double>(), 0);
    EXPECT_EQ(j["level"]["gameOver"], true);
    EXPECT_EQ(j["ui"]["gameOverUI"], true);
}

namespace {
// The course with the player starting at `at`.
std::string courseFrom(const std::filesystem::path& dir, std::array<double, 3> at) {
    std::ifstream in(course());
    nlohmann::json scene = nlohmann::json::parse(in);
    for (auto& o : scene["objects"])
        if (o["name"] == "Player") o["position"] = {at[0], at[1], at[2]};
    const auto file = dir / "course.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game opens it.
    std::ofstream(file) << scene.dump(2);
    return file.string();
}
}  // namespace

TEST_F(ScenarioTest, CrouchingUnderALowRoofIsRefusedAndTheLadderClimbs) {
    struct Case {
        const char* what;
        std::array<double, 3> start;
        const char* input;
        bool crouching;
        double minY, maxY;
    };
    // Climbing starts at height 1 and gains 2 units in the one second of the run, so it ends near
    // 3, within 2.8 to 3.2. The two crouch cases share the same input and differ only in where the
    // player starts.
    const Case cases[] = {
        {"crouch in the open", {0, 0, 0}, R"({"events": [{"t": 0.5, "button": "Crouch", "down": true}]})", true, -0.1, 0.2},
        {"crouch under the roof", {-10, 0, 0}, R"({"events": [{"t": 0.5, "button": "Crouch", "down": true}]})", false, -0.1, 0.2},
        // On the ladder, off the ground: resting holds, pushing up climbs two units a second.
        {"rest on the ladder", {10, 1, 0.3}, R"({"events": []})", false, 0.8, 1.1},
        {"climb the ladder", {10, 1, 0.3}, R"({"events": [{"t": 0, "axis": "Vertical", "value": 1}]})", false, 2.8, 3.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("input.json", c.input);
        const RunResult r = run({"--headless", "--scene-file", courseFrom(path(""), c.start), "--seconds", "1", "--input",
                                 path("input.json").string(), "--prefs", path("prefs.json").string(), "--report",
                                 path("report.json").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto p = readJson(path("report.json"))["player"];
        EXPECT_EQ(p["crouching"], c.crouching);
        EXPECT_GE(p["position"][1].get<double>(), c.minY);
        EXPECT_LE(p["position"][1].get<double>(), c.maxY);
    }
}

#include <cmath>

#include "runner.h"

namespace {
std::string course() { return std::string(RIDGELINE_TEST_SCENES) + "/player/course.json"; }
}  // namespace

TEST_F(ScenarioTest, TwoSecondsOfForwardWalkAboutEightUnitsAndRunningDoublesIt) {
    struct Case {
        const char* input;
        double distance;
    };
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
        EXPECT_NEAR(j["player"]["position"][2].get<double>(), c.distance, 0.4);
        EXPECT_EQ(j["player"]["hitpoints"], 100);
    }
}

TEST_F(ScenarioTest, EnoughDamageLosesTheLevel) {
    write("input.json", R"({"events": []})");
    const RunResult r = run({"--headless", "--scene-file", std::string(RIDGELINE_TEST_SCENES) + "/player/fall.json", "--seconds", "4",
                             "--prefs", path("prefs.json").string(), "--report", path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(path("report.json"));
    EXPECT_LE(j["player"]["hitpoints"].get<double>(), 0);
    EXPECT_EQ(j["level"]["gameOver"], true);
    EXPECT_EQ(j["ui"]["gameOverUI"], true);
}

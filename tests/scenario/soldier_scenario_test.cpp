/*
 * Runs the headless game on yard scenes whose player has been moved, then judges the fight by the
 * exit status, the JSON report and, in the first test, the log. The scene is rewritten on disk
 * before each run, so the two tests differ in scene, player position and expected outcome.
 */
#include <fstream>

#include "runner.h"

namespace {
std::string yard(const char* name) { return std::string(RIDGELINE_TEST_SCENES) + "/enemies/" + name; }

// A copy of a yard scene with the player placed at `z` (x = 10).
std::string withPlayerAt(const std::filesystem::path& dir, const char* scene, double z) {
    std::ifstream in(yard(scene));
    nlohmann::json s = nlohmann::json::parse(in);
    // Matches by name; a scene without a PlayerRig would be copied with its positions unchanged.
    for (auto& o : s["objects"])
        if (o.value("name", "") == "PlayerRig") o["position"] = {10, 0, z};
    const auto file = dir / scene;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game opens it.
    std::ofstream(file) << s.dump(2);
    return file.string();
}
}  // namespace

TEST_F(ScenarioTest, SoldiersThatSeeThePlayerChaseAndFireUntilTheLevelIsLost) {
    const RunResult r = run({"--headless", "--scene-file", withPlayerAt(path(""), "yard.json", 14), "--seconds", "30", "--prefs",
                             path("prefs.json").string(), "--report", path("report.json").string(), "--log",
                             path("log.txt").string(), "--log-level", "info"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(path("report.json"));
    // At most zero rather than exactly zero, so a last hit that overshoots still passes.
    EXPECT_LE(j["player"]["hitpoints"].get<double>(), 0);
    EXPECT_EQ(j["level"]["gameOver"], true);
    // Each hit writes the player's remaining hit points to the log.
    EXPECT_NE(read(path("log.txt")).find("info: 99.5"), std::string::npos);
}

TEST_F(ScenarioTest, AWallBetweenAlertedSoldiersAndThePlayerBlocksTheirFire) {
    const RunResult r = run({"--headless", "--scene-file", withPlayerAt(path(""), "yard_alerted.json", 0), "--seconds", "15",
                             "--prefs", path("prefs.json").string(), "--report", path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = readJson(path("report.json"));
    // Compared exactly, so even one small hit getting past the wall fails the test.
    EXPECT_EQ(j["player"]["hitpoints"], 100);
    EXPECT_EQ(j["level"]["gameOver"], false);
}

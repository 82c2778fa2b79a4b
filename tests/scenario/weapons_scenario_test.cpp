// The guns through the real program: the road of the shot that ends a level, sniper bullets
// through a vehicle's barrel and a tower soldier, a grenade among soldiers.
#include "runner.h"

namespace {

int count(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// Aims the sniper rifle, then fires a round each second from frame 90; each shot's kick of the
// view has eased back before the next.
nlohmann::json aimedShots(int shots) {
    nlohmann::json events = nlohmann::json::array();
    events.push_back({{"frame", 80}, {"button", "Aim"}, {"down", true}});
    events.push_back({{"frame", 81}, {"button", "Aim"}, {"down", false}});
    for (int k = 0; k < shots; ++k) {
        const int f = 90 + 60 * k;
        events.push_back({{"frame", f}, {"button", "Fire1"}, {"down", true}});
        events.push_back({{"frame", f + 1}, {"button", "Fire1"}, {"down", false}});
    }
    return {{"events", events}};
}

TEST_F(ScenarioTest, RaysFellTheSoldiersTheLastFallsToASniperBulletAndTheNextLevelIsUnlocked) {
    write("input.json", aimedShots(4).dump());
    const RunResult r = run({"--headless", "--scene-file", scene("sniper_road.json"), "--seconds", "8", "--input", path("input.json").string(),
                             "--prefs", path("prefs.json").string(), "--report", path("report.json").string(), "--log",
                             path("log.txt").string(), "--log-level", "info"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = readJson(path("report.json"));
    EXPECT_TRUE(report["level"]["levelComplete"].get<bool>());
    EXPECT_EQ(report["level"]["enemyTerroristInScene"], 0);
    EXPECT_EQ(report["preferences"]["level1:2"], 1);
    const std::string log = read(path("log.txt"));
    // Two soldiers to rays while two or more were counted, the last to the bullet.
    EXPECT_EQ(count(log, "For Sniper"), 2) << log;
    EXPECT_EQ(count(log, "Bullet Instantiate"), 2) << "from the shot after the second soldier fell";
    EXPECT_EQ(count(log, "Hit bullet slow motion"), 1);
    EXPECT_LT(log.find("For Sniper"), log.find("Bullet Instantiate"));
}

TEST_F(ScenarioTest, SniperBulletsThroughAVehiclesBarrelAndATowerSoldierCompleteTheirLevel) {
    write("input.json", aimedShots(2).dump());
    const RunResult r = run({"--headless", "--scene-file", scene("vehicle_and_tower.json"), "--seconds", "6", "--input",
                             path("input.json").string(), "--prefs", path("prefs.json").string(), "--report",
                             path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = readJson(path("report.json"));
    EXPECT_TRUE(report["level"]["levelComplete"].get<bool>());
    EXPECT_EQ(report["level"]["enemyVehicleInScene"], 0);
    EXPECT_EQ(report["level"]["towerTerroristInScene"], 0);
    EXPECT_EQ(report["activeObjectsPerTag"].value("Vehicle", 0), 0) << "the wrecked vehicle is no longer tagged";
    EXPECT_EQ(report["preferences"]["level1:3"], 1);
}

TEST_F(ScenarioTest, AGrenadeAmongSoldiersStrikesOneOfThem) {
    write("input.json", R"({"events": [{"frame": 60, "button": "ThrowGrenade", "down": true},
                                       {"frame": 61, "button": "ThrowGrenade", "down": false}]})");
    const RunResult r = run({"--headless", "--scene-file", scene("grenade_throw.json"), "--seconds", "5", "--input",
                             path("input.json").string(), "--report", path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = readJson(path("report.json"));
    EXPECT_EQ(report["level"]["enemyTerroristInScene"], 1);
    EXPECT_EQ(report["activeObjectsPerTag"]["Terrorist"], 1);
    EXPECT_FALSE(report["level"]["levelComplete"].get<bool>());
}

}  // namespace

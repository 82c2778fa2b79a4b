// The bot through the program's own command line: its figures in the report, and shots that
// are real shots (every one the sniper rifle fired while the jeep or the tower soldier was
// still counted launched a sniper bullet, which the log names).
#include <string>

#include "runner.h"

TEST_F(ScenarioTest, TheBotWinsLevel1_1AndItsReportCountsTheShotsItReallyFired) {
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--bot", "--seconds", "60", "--prefs", path("prefs.json").string(),
                             "--report", path("report.json").string(), "--log", path("log.txt").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json report = readJson(path("report.json"));
    ASSERT_TRUE(report.contains("bot"));
    const nlohmann::json& bot = report["bot"];
    EXPECT_EQ(bot["won"], true) << report["level"].dump();
    EXPECT_EQ(report["level"]["levelComplete"], true);
    EXPECT_LE(bot["timeToWin"].get<double>(), report["gameTime"].get<double>());
    EXPECT_EQ(bot["budget"], 60);
    // Only the sniper rifle fires in this level, and a counted vehicle or tower soldier makes
    // each of its shots launch a bullet until the last of them falls.
    const std::string log = read(path("log.txt"));
    int launched = 0;
    for (std::size_t at = log.find("Bullet Instantiate"); at != std::string::npos; at = log.find("Bullet Instantiate", at + 1)) ++launched;
    EXPECT_GT(bot["shotsFired"].get<int>(), 0);
    EXPECT_EQ(bot["shotsFired"].get<int>(), launched);
    EXPECT_NE(r.out.find("bot: won in"), std::string::npos) << r.out;
}

TEST_F(ScenarioTest, ARunWithoutTheBotHasNoBotFigures) {
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--seconds", "1", "--prefs", path("prefs.json").string(), "--report",
                             path("report.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(readJson(path("report.json")).contains("bot"));
}

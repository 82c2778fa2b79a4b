// The game in a real window, under a virtual X server (xvfb-run, software OpenGL): the
// screenshot option, the keyboard, and the mouse playing one finger on the touch controls.
// Skipped where the virtual server or xdotool is missing.
#include <cstdio>
#include <utility>

#include "runner.h"

namespace {

bool have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

class WindowScenario : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        if (!have("xvfb-run") || !have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
    }
    // Runs `script` (a shell script) under a fresh virtual X server.
    int underX(const std::string& script) {
        // The GL driver keeps what it allocates until the process ends: not a leak of ours.
        write("run.sh", "#!/bin/sh\nexport ASAN_OPTIONS=detect_leaks=0\n" + script);
        const std::string cmd = "xvfb-run -a -s '-screen 0 1280x800x24' sh " + quote(path("run.sh").string()) + " >" +
                                quote(path("x.log").string()) + " 2>&1";
        return std::system(cmd.c_str());
    }
    std::string game(const std::string& args) const {
        return quote(RIDGELINE_BINARY) + " --scene Level1.1 --window 1280x720 --prefs " + quote(path("prefs.json").string()) + " " + args;
    }
    // The start of a script that plays the game in the background: $pid is the game, $wid its
    // window, active once it exists.
    std::string gameInBackground(const std::string& args) const {
        return game(args) +
               " &\n"
               "pid=$!\n"
               "wid=$(xdotool search --sync --name Ridgeline | head -n 1)\n"
               "xdotool windowactivate --sync $wid >/dev/null 2>&1\n";
    }
    // Swipe after swipe until the game ends: the button down at (x, y), `steps` moves of
    // (dx, dy) 50 ms apart, a hold of `holdSeconds`, and up. Repeated, because the first swipes
    // may come before the level runs.
    static std::string swipesUntilTheGameEnds(int x, int y, int dx, int dy, int steps, double holdSeconds) {
        std::string moves;
        for (int k = 1; k <= steps; ++k) moves += " " + std::to_string(x + k * dx) + "," + std::to_string(y + k * dy);
        return "while kill -0 $pid 2>/dev/null; do\n"
               "  xdotool mousemove --window $wid " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 >/dev/null 2>&1\n"
               "  for p in" + moves + "; do xdotool mousemove --window $wid ${p%,*} ${p#*,} >/dev/null 2>&1; sleep 0.05; done\n"
               "  sleep " + std::to_string(holdSeconds) + "\n"
               "  xdotool mouseup 1 >/dev/null 2>&1\n"
               "done\n"
               "wait $pid\n";
    }
};

// The width and height in a PNG's header (big-endian, at bytes 16 and 20).
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
    if (png.size() < 24 || png.substr(1, 3) != "PNG") return {0, 0};
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    return {be(16), be(20)};
}

TEST_F(WindowScenario, AScreenshotOfFrameNIsAPngOfTheWindow) {
    ASSERT_EQ(underX(game("--frames 30 --screenshot " + quote(path("shot.png").string()))), 0) << read(path("x.log"));
    EXPECT_EQ(pngSize(read(path("shot.png"))), std::make_pair(1280u, 720u));
}

TEST_F(WindowScenario, AResizedWindowDrawsAtItsNewSize) {
    const std::string script = gameInBackground("--frames 150 --screenshot " + quote(path("shot.png").string())) +
                               "xdotool windowsize --sync $wid 800 600 >/dev/null 2>&1\n"
                               "wait $pid\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    EXPECT_EQ(pngSize(read(path("shot.png"))), std::make_pair(800u, 600u));
}

TEST_F(WindowScenario, HoldingWWalksThePlayerForward) {
    const std::string script = gameInBackground("--frames 200 --report " + quote(path("report.json").string())) +
                               // Held until the game has run its frames, however slowly they come.
                               "xdotool keydown w\n"
                               "wait $pid\n"
                               "xdotool keyup w\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const nlohmann::json report = readJson(path("report.json"));
    EXPECT_GT(report["player"]["position"][2].get<double>(), 1.0) << report["player"].dump();
}

TEST_F(WindowScenario, ATapOfQBetweenTwoFramesSwitchesTheWeapon) {
    const std::string log = quote(path("log.txt").string());
    const std::string script = gameInBackground("--frames 240 --log " + log + " --log-level debug --report " +
                                                quote(path("report.json").string())) +
                               // Once the level is in play (and the rifle out), one quick tap.
                               "until grep -q 'scene \"Level1.1\" loaded' " + log + " 2>/dev/null; do sleep 0.1; done\n"
                               "sleep 1.5\n"
                               "xdotool keydown --window $wid q keyup --window $wid q >/dev/null 2>&1\n"
                               "wait $pid\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const nlohmann::json player = readJson(path("report.json"))["player"];
    EXPECT_EQ(player["weapon"], 0) << "the sniper rifle put away, the rifle drawn: " << player.dump();
}

// With --touch the mouse is a finger. Inputs are held (or repeated) until the game has run its
// frames, however long the level takes to load under a slow build.
// The inspector (F1, --inspector) takes what it uses: a click in its pane and the keys typed
// into its find box never reach the game; hidden again, it takes nothing.
TEST_F(WindowScenario, TheInspectorKeepsTheInputItTakesAndHiddenTakesNone) {
    for (const bool hideFirst : {false, true}) {
        SCOPED_TRACE(hideFirst ? "hidden with F1" : "shown");
        const std::string log = quote(path("log.txt").string());
        const std::string script =
            gameInBackground("--inspector --fps 60 --frames 360 --log " + log + " --log-level debug --trace " +
                             quote(path("trace.jsonl").string()) + " --trace-filter shot --report " + quote(path("report.json").string())) +
            "until grep -q 'scene \"Level1.1\" loaded' " + log + " 2>/dev/null; do sleep 0.1; done\n"
            "sleep 1.5\n" +
            (hideFirst ? "xdotool key --window $wid F1 >/dev/null 2>&1\nsleep 1\n" : "") +
            // Into the scene pane's find box (the move and the click land in one frame), then,
            // once a loaded machine has drawn a frame or two, W held until the game has run its frames.
            "xdotool mousemove --window $wid 200 66 click 1 >/dev/null 2>&1\n"
            "sleep 1\n"
            "xdotool keydown w\n"
            "wait $pid\n"
            "xdotool keyup w\n";
        ASSERT_EQ(underX(script), 0) << read(path("x.log"));
        const nlohmann::json player = readJson(path("report.json"))["player"];
        // The player's sniper rifle fires from its muzzle point.
        const bool fired = read(path("trace.jsonl")).find("\"shooter\":\"SniperFirePoint\"") != std::string::npos;
        if (hideFirst) {
            EXPECT_GT(player["position"][2].get<double>(), 1.0) << "W walks: " << player.dump();
            EXPECT_TRUE(fired) << "the click fires";
        } else {
            EXPECT_NEAR(player["position"][2].get<double>(), 0.0, 0.3) << "W went into the find box: " << player.dump();
            EXPECT_FALSE(fired) << "the click went to the pane";
        }
    }
}

TEST_F(WindowScenario, WithTouchAFingerOnTheStickWalksThePlayer) {
    const std::string script = gameInBackground("--touch --frames 200 --report " + quote(path("report.json").string())) +
                               // Down in the left half, where the stick's base follows the finger,
                               // then pushed up (forward) past the stick's reach and held.
                               swipesUntilTheGameEnds(200, 600, 0, -30, 4, 1);
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const nlohmann::json player = readJson(path("report.json"))["player"];
    EXPECT_GT(player["position"][2].get<double>(), 1.0) << player.dump();
    EXPECT_NEAR(player["position"][0].get<double>(), 0.0, 0.3) << "straight ahead: " << player.dump();
}

TEST_F(WindowScenario, WithTouchDraggingTheRightHalfTurnsTheView) {
    // Long enough for whole swipes to land on a loaded machine (the sanitised build runs beside
    // the other suites), where the first frames can pass before the first swipe.
    // On the fixed clock a drag turns the view by its length whatever the frames cost, so a
    // loaded machine's long frames do not shrink the turn.
    const std::string script = gameInBackground("--touch --fps 60 --frames 600 --report " + quote(path("report.json").string())) +
                               // To the right, above the buttons.
                               swipesUntilTheGameEnds(700, 200, 60, 0, 5, 0);
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const nlohmann::json player = readJson(path("report.json"))["player"];
    EXPECT_GT(player["yaw"].get<double>(), 5.0) << "a drag to the right turns right: " << player.dump();
    EXPECT_NEAR(player["position"][2].get<double>(), 0.0, 0.3) << "looking is not walking: " << player.dump();
}

TEST_F(WindowScenario, WithThePausePanelUpTheMouseIsFreeToClickResume) {
    // P pauses at frame 30; the mouse, locked for looking until then, clicks where Resume is.
    write("pause.json", R"({"events": [{"frame": 30, "key": "P", "down": true}, {"frame": 32, "key": "P", "down": false}]})");
    // On the fixed clock the 600 frames are 10 s of play however slowly a loaded machine draws
    // them, so the soldiers cannot have ended the level before the click lands.
    const std::string script = gameInBackground("--fps 60 --frames 600 --input " + quote(path("pause.json").string()) + " --report " +
                                                quote(path("report.json").string())) +
                               "while kill -0 $pid 2>/dev/null; do\n"
                               "  xdotool mousemove --window $wid 340 505 click 1 >/dev/null 2>&1\n"
                               "  sleep 0.2\n"
                               "done\n"
                               "wait $pid\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const auto j = readJson(path("report.json"));
    EXPECT_EQ(j["level"]["gamePaused"], false);
    EXPECT_EQ(j["ui"]["gamePauseUI"], false);
    EXPECT_EQ(j["ui"]["gamePlayUI"], true);
}

TEST_F(WindowScenario, AwayFromTheWindowTheGameHoldsAndComesBackWithTheFocus) {
    const std::string other = quote(RIDGELINE_BINARY) + " --scene Level1.1 --prefs " + quote(path("other-prefs.json").string()) + " --frames 60";
    const std::string script = gameInBackground("--frames 240 --log " + quote(path("log.txt").string()) + " --log-level info") +
                               // A second game's window takes the focus until it quits.
                               other + " &\n"
                               "other=$!\n"
                               "wid2=\n"
                               "while [ -z \"$wid2\" ]; do wid2=$(xdotool search --name Ridgeline | grep -vx \"$wid\" | head -n 1); sleep 0.1; done\n"
                               "xdotool windowfocus --sync $wid2 >/dev/null 2>&1\n"
                               "wait $other\n"
                               "xdotool windowfocus --sync $wid >/dev/null 2>&1\n"
                               "wait $pid\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const std::string log = read(path("log.txt"));
    const auto lost = log.find("window: focus lost, the game holds and is silent");
    const auto back = log.find("window: focus back, the game goes on");
    ASSERT_NE(lost, std::string::npos) << log.substr(0, 2000);
    ASSERT_NE(back, std::string::npos) << log.substr(0, 2000);
    EXPECT_LT(lost, back);
    // Each line is stamped "[frame time]": no frame ran while the game was away.
    const auto stamp = [&](std::size_t at) {
        const auto open = log.rfind('[', at);
        return log.substr(open, log.find(']', open) - open + 1);
    };
    EXPECT_EQ(stamp(lost), stamp(back));
}

TEST_F(WindowScenario, WithTheBotTheWindowPlaysTheLevelAsTheHeadlessBotDoes) {
    // Two shots have left the rifle by frame 120 of Level1.1; on the same fixed clock, the
    // window's bot has fired them and walked where the headless one did.
    ASSERT_EQ(underX(game("--bot --fps 60 --frames 120 --screenshot " + quote(path("shot.png").string()) + " --report " +
                          quote(path("window.json").string()))),
              0)
        << read(path("x.log"));
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--bot", "--fps", "60", "--frames", "120", "--prefs",
                             path("headless-prefs.json").string(), "--report", path("headless.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json window = readJson(path("window.json")), headless = readJson(path("headless.json"));
    ASSERT_TRUE(window.contains("bot")) << window.dump();
    EXPECT_GT(window["bot"]["shotsFired"].get<int>(), 0);
    EXPECT_EQ(window["bot"]["shotsFired"], headless["bot"]["shotsFired"]);
    for (int axis : {0, 2})
        EXPECT_NEAR(window["player"]["position"][axis].get<double>(), headless["player"]["position"][axis].get<double>(), 0.05)
            << window["player"].dump() << " against " << headless["player"].dump();
}

TEST_F(WindowScenario, WithAFixedStepTheWindowRunsTheHeadlessRunsFrames) {
    // Two seconds with the bot, twice in the window: the same report as the headless run,
    // clock, player and bot alike, and frame for frame the same picture. A third run with the
    // inspector up (its panes drawn, the trace kept for it) plays the same game.
    for (const char* shot : {"one.png", "two.png", "inspected.png"}) {
        const std::string report = std::string(shot) + ".json";
        const std::string inspector = std::string(shot) == "inspected.png" ? " --inspector" : "";
        ASSERT_EQ(underX(game("--fixed-step --bot --seconds 2" + inspector + " --screenshot " + quote(path(shot).string()) +
                              " --report " + quote(path(report).string()))),
                  0)
            << read(path("x.log"));
    }
    const RunResult r = run({"--headless", "--scene", "Level1.1", "--bot", "--seconds", "2", "--prefs", path("headless-prefs.json").string(),
                             "--report", path("headless.json").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json headless = readJson(path("headless.json"));
    EXPECT_NEAR(headless["gameTime"].get<double>(), 2.0, 1e-4);
    for (const char* report : {"one.png.json", "two.png.json", "inspected.png.json"})
        EXPECT_EQ(readJson(path(report)), headless) << report;
    const std::string one = read(path("one.png"));
    EXPECT_GT(one.size(), 1000u);
    EXPECT_TRUE(one == read(path("two.png")));
}

}  // namespace

// The game in a real window, under a virtual X server (xvfb-run, software OpenGL): the
// screenshot option and the keyboard. Skipped where the virtual server or xdotool is missing.
#include <cstdio>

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
        return quote(RIDGELINE_BINARY) + " --scene Level1.1 --prefs " + quote(path("prefs.json").string()) + " " + args;
    }
};

TEST_F(WindowScenario, AScreenshotOfFrameNIsAPngOfTheWindow) {
    ASSERT_EQ(underX(game("--frames 30 --screenshot " + quote(path("shot.png").string()))), 0) << read(path("x.log"));
    const std::string png = read(path("shot.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The header's width and height, big-endian, at bytes 16 and 20.
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be(16), 1280u);
    EXPECT_EQ(be(20), 720u);
}

TEST_F(WindowScenario, HoldingWWalksThePlayerForward) {
    const std::string script = game("--frames 200 --report " + quote(path("report.json").string())) +
                               " &\n"
                               "pid=$!\n"
                               "xdotool search --sync --name Ridgeline windowactivate --sync >/dev/null 2>&1\n"
                               // Held until the game has run its frames, however slowly they come.
                               "xdotool keydown w\n"
                               "wait $pid\n"
                               "xdotool keyup w\n";
    ASSERT_EQ(underX(script), 0) << read(path("x.log"));
    const nlohmann::json report = readJson(path("report.json"));
    EXPECT_GT(report["player"]["position"][2].get<double>(), 1.0) << report["player"].dump();
}

}  // namespace

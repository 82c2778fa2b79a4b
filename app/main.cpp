#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.h"
#include "app/window_run.h"
#include "engine/window/window.h"

namespace {

// Without a display the play command still shows the game, headless: a scripted player taps
// through the intro, the menu and the level select into the first level and walks, shoots and
// throws a grenade there.
RunOptions headlessDemo(RunOptions o) {
    o.headless = true;
    o.screenshot.reset();
    o.touch = o.debugOverlay = o.inspector = false;
    o.quietConsole = true;
    if (!o.input && !o.sceneFile && !o.scene) o.input = std::string(RIDGELINE_CONTENT_DIR) + "/demo/play.json";
    if (!o.seconds && !o.frames) o.seconds = 16;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = parseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "ridgeline: %s (try --help)\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (options->headless) return runHeadless(*options);
    if (!rl::Window::displayAvailable()) {
        std::fputs("ridgeline: no display here (DISPLAY is not set); running the headless demo instead\n", stderr);
        return runHeadless(headlessDemo(*options));
    }
    try {
        return runWindowed(*options);
    } catch (const rl::WindowError& e) {
        std::fprintf(stderr, "ridgeline: %s; running the headless demo instead\n", e.what());
        return runHeadless(headlessDemo(*options));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ridgeline: %s\n", e.what());
        return 1;
    }
}

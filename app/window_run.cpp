#include "app/window_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <tuple>

#include "app/demo.h"
#include "app/report.h"
#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/content/sprites.h"
#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "engine/interface/screen.h"
#include "engine/openal/openal_backend.h"
#include "engine/sound/audio.h"
#include "engine/window/renderer.h"
#include "engine/window/window.h"
#include "engine/window/window_gui.h"
#include "game/bot/bot.h"
#include "game/level/UIGamePlay.h"
#include "kits/advertising/advertising.h"

namespace {

// The longest frame the game is told about: a stall (a dragged window) is not a leap.
constexpr double kLongestFrame = 0.1;

void loadFirstScene(rl::Engine& engine, const RunOptions& options) {
    if (options.sceneFile) return engine.loadSceneFile(*options.sceneFile);
    const auto& order = engine.content().buildOrder();
    if (!options.scene && order.empty()) throw rl::LoadError("the build order is empty");
    // A player starts where the build order does: the intro.
    engine.loadScene(options.scene ? *options.scene : order.front());
}

}  // namespace

int runWindowed(const RunOptions& options) {
    // Before the window, so that its word on the size it takes reaches the console as meant.
    rl::Log::setConsoleLevel(consoleLevel(options));
    rl::WindowOptions windowOptions;
    if (options.windowSize) std::tie(windowOptions.width, windowOptions.height) = *options.windowSize;
    windowOptions.fullscreen = options.fullscreen;
    rl::Window window(windowOptions);
    if (options.log) {
        std::string error;
        if (!rl::Log::openFile(*options.log, options.logLevel, &error)) {
            std::fprintf(stderr, "ridgeline: %s\n", error.c_str());
            return 1;
        }
    }
    rl::Random::seed(options.seed);

    rl::EngineOptions engineOptions;
    engineOptions.preferencesFile = options.prefs ? *options.prefs : rl::Preferences::defaultPath();
    if (options.content) engineOptions.contentDir = *options.content;
    // A loader thread keeps the window drawing; a recorded session loads stage by stage, as the
    // replay will, since a thread's timing would decide the frame a scene arrives.
    engineOptions.deterministicLoads = options.record.has_value() || options.fixedStep;
    rl::Engine engine(engineOptions);
    std::optional<TraceRun> trace;
    try {
        trace.emplace(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ridgeline: %s\n", e.what());
        return 1;
    }
    ads::Advertising::instance().configureFromFolder(engine.content().dir());
    if (options.adsReady) ads::Advertising::instance().makeEverythingReady();

    std::string why;
    if (auto device = rl::makeOpenALBackend(&why)) engine.system<rl::AudioSystem>().setBackend(std::move(device));
    else rl::Log::warn("no sound: {}", why);

    SceneRuns scenes(engine);  // the report's "scenes", as the headless run's
    engine.addSystem(scenes);
    // A script plays alongside the player's own input (demos, screenshots of a moment).
    std::optional<rl::InputScript> script;
    if (options.input) script = rl::InputScript::fromFile(*options.input);
    if (script && options.record) script->checkRecordable();
    if (script) {
        script->attach(engine);
        engine.addSystem(*script);
    }

    // The bot writes after the window's input and any script, so its inputs are the ones the
    // frame reads (and the ones a demo records).
    std::optional<bot::Bot> player;
    if (options.bot) {
        player.emplace(engine);
        engine.addSystem(*player);
    }

    // The interface's pictures are painted now: a faulty sprite catalogue stops the start
    // with its place rather than leaving blank rectangles.
    rl::SpriteCatalogue::forFolder(engine.content().dir());

    // Demos: the recorder reads the input layer once the window and the script have written.
    std::optional<demo::Recorder> recorder;
    if (options.record) {
        recorder.emplace(engine, *options.record, demo::Header{options.seed, options.scene, options.sceneFile, options.adsReady});
        engine.addSystem(*recorder);
    }

    rl::Renderer renderer(window);
    rl::WindowGui gui(window, engine.input(),
                      {.mouseAsTouch = options.touch,
                       .debugOverlay = options.debugOverlay,
                       .inspector = options.inspector,
                       .inspectorValues = levelValues,
                       // A watched object is the one a tester came to look at.
                       .inspectorSelects = options.watches.empty() ? std::string() : options.watches.front()});
    // A demo replays inputs: changes made from the inspector would part the replay from the session.
    if (options.record) gui.refuseInspectorChanges("a session being recorded cannot be changed from the inspector: its demo could not replay it");
    loadFirstScene(engine, options);

    // With --fps the window keeps the headless runner's clock: frame N of a screenshot is the
    // same moment of game time however slowly this machine draws, and a player can try the
    // game at 30 or 120 frames per second on any screen.
    const bool fixedClock = options.fpsGiven || options.fixedStep;
    const double fixedDt = 1.0 / options.fps;
    const double clockFps = fixedClock ? options.fps : 60.0;
    const std::int64_t frameLimit = options.frames    ? *options.frames
                                    : options.seconds ? static_cast<std::int64_t>(std::ceil(*options.seconds * clockFps - 1e-9))
                                                      : -1;
    double last = window.secondsSinceStart();
    bool wasFocused = true;
    std::int64_t frame = 0;
    while (!window.shouldClose() && !engine.quitRequested() && (frameLimit < 0 || frame < frameLimit)) {
        window.pollEvents();
        const double now = window.secondsSinceStart();
        const float dt = static_cast<float>(fixedClock ? fixedDt : std::clamp(now - last, 0.0, kLongestFrame));
        last = now;
        rl::Screen::width = std::max(window.width(), 1);
        rl::Screen::height = std::max(window.height(), 1);

        // Away from the window the game holds still and says nothing.
        const bool focused = window.focused() || options.screenshot.has_value() || options.fixedStep;
        if (!focused) {
            if (wasFocused) {
                engine.system<rl::AudioSystem>().backend().setListener({}, {1, 0, 0, 0}, 0, true);
                rl::Log::info("window: focus lost, the game holds and is silent");
                // Back at the window, the player finds the level paused, not running.
                PauseShortcut::pauseActiveLevel();
                if (recorder) recorder->focusPaused();
            }
            wasFocused = false;
            window.waitForEvents(0.1);
            last = window.secondsSinceStart();
            continue;
        }
        if (!wasFocused) rl::Log::info("window: focus back, the game goes on");
        wasFocused = true;

        gui.feedInput(dt);
        engine.step(dt);
        if (recorder) recorder->frameDone();
        renderer.draw(engine.scene());
        gui.draw(engine.scene(), renderer.stats(), dt);
        ++frame;
        const bool lastFrame = frameLimit >= 0 && frame >= frameLimit;
        if (options.screenshot && (lastFrame || frameLimit < 0)) {
            int w = 0, h = 0;
            const auto pixels = renderer.readPixels(w, h);
            std::string error;
            if (!rl::writePng(*options.screenshot, pixels, w, h, &error)) {
                std::fprintf(stderr, "ridgeline: %s\n", error.c_str());
                return 1;
            }
            break;
        }
        window.swapBuffers();
    }
    if (recorder && !recorder->finish()) {
        std::fprintf(stderr, "ridgeline: cannot write the demo to %s\n", options.record->string().c_str());
        return 1;
    }
    // Quitting keeps what the player changed (a file we may not write was said once already).
    if (engine.preferences().writable()) engine.preferences().save();
    if (options.report) {
        std::ofstream out(*options.report, std::ios::trunc);
        out << makeReport(engine, frame, options.watches).dump(2) << '\n';
    }
    rl::Log::closeFile();
    return 0;
}

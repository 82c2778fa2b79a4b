/*
 * Turns the command line into RunOptions and plays the game without a window, either from those
 * options or from a recorded demo. parseOptions reads the arguments and then rejects combinations
 * that contradict each other; runHeadless passes a replay on to runReplay. Both runners seed the
 * random numbers, build an engine, add the systems, load a scene, step the engine with known frame
 * times and print a summary, returning 0, or 1 after a line on stderr. Recording and replay reach
 * equal states only while both set up the engine the same way.
 */
#include "app/headless.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/demo.h"
#include "app/report.h"
#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/input/input_script.h"
#include "game/bot/bot.h"
#include "game/level/UIGamePlay.h"
#include "kits/advertising/advertising.h"

namespace {

// Accepts the text only if all of it is a number: "10x" is refused though its digits parse.
// std::stod throws on text it cannot read, and it takes "nan" and "inf", which isfinite turns
// away. The whole-number branch reports overflow through `ec`. On false, `out` may already hold a
// partial result, so callers must give up on it.
template <class T> bool parseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(text, &used));
            return used == text.size() && std::isfinite(out);
        } catch (...) {
            return false;
        }
    } else {
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data(), end, out);
        return ec == std::errc() && p == end;
    }
}

}  // namespace

// Names and defaults are repeated here by hand: a new option needs a branch in parseOptions as
// well, and the 10 seconds are set again in runHeadless.
std::string usage() {
    return "usage: ridgeline [--headless] [options]\n"
           "  --scene NAME         run that scene of the build order (default: the first)\n"
           "  --scene-file PATH    run a scene file outside the build order\n"
           "  --seconds S          run S seconds of game time (default 10)\n"
           "  --frames N           run N frames instead\n"
           "  --fps F              frames per second of the fixed headless clock (default 60); in the\n"
           "                       window, a fixed clock too: each frame is 1/F s of game time\n"
           "  --seed N             random seed (default 1)\n"
           "  --input FILE         scripted input (JSON), and commands: send, pause, timeScale, switchWeapon, load\n"
           "  --prefs FILE         preferences file to read and write\n"
           "  --content DIR        the content folder (default: the game's own)\n"
           "  --log FILE           write the log to FILE\n"
           "  --log-level L        trace, debug, info, warn or error (default info; the console shows\n"
           "                       warnings and errors unless this asks for more without --log)\n"
           "  --report FILE        write a JSON report at exit\n"
           "  --watch PATH_OR_TAG  describe in the report every object of that path, name or tag (repeatable)\n"
           "  --trace FILE         write an event trace: one JSON object a line (messages, invocations, spawns,\n"
           "                       removals, sounds, level values, shots, strikes, hits, scene loads)\n"
           "  --trace-filter KINDS only these kinds, comma-separated: message,invoke,spawn,remove,sound,\n"
           "                       value,shot,strike,hit,scene\n"
           "  --ads-ready          every advertising network has every kind of advertisement ready\n"
           "  --bot                a bot plays the level through the player's inputs (its figures go in the report)\n"
           "  --record FILE        record the session as a demo (in the window too)\n"
           "  --replay FILE        run a recorded demo headless and check it plays as recorded\n"
           "in the window (without --headless):\n"
           "  --screenshot FILE    write a PNG of the last frame (with --frames N: of frame N), then quit\n"
           "  --window WxH         the window's size in pixels, e.g. 1600x720 for a 20:9 phone (default: 16:9,\n"
           "                       four fifths of the screen; a size larger than the screen is shrunk to fit)\n"
           "  --fullscreen         fill the monitor, at its own resolution\n"
           "  --touch              the mouse works the on-screen touch controls\n"
           "  --debug-overlay      show draw calls, triangles and frame time\n"
           "  --inspector          open the live inspector at start (F1 shows and hides it): the scene tree,\n"
           "                       the selected object's fields (editable), level values, trace, frame times\n"
           "  --fixed-step         the same frames as the headless run: 1/F s of game time per drawn frame\n"
           "                       (--fps, default 60), scenes loaded frame by frame, focus loss ignored\n";
}

// On nullopt `error` holds the first fault found. Rules about a single option are checked in the
// loop, rules between options after it, so the order on the command line does not matter to them.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    RunOptions o;
    bool traceFilterGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option;
        // `a` still refers to the option itself. Text starting with "--" does not count as a
        // value: "--scene --bot" is an error, while "-5" is handed over for the option's own
        // check.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--ads-ready") o.adsReady = true;
        else if (a == "--bot") o.bot = true;
        else if (a == "--touch") o.touch = true;
        else if (a == "--debug-overlay") o.debugOverlay = true;
        else if (a == "--inspector") o.inspector = true;
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--screenshot") {
            auto v = value();
            if (!v) return std::nullopt;
            o.screenshot = *v;
        }
        else if (a == "--window") {
            auto v = value();
            if (!v) return std::nullopt;
            // WIDTHxHEIGHT, each from 64 to 8192 pixels.
            int w = 0, h = 0;
            // Splits at the first x: "1600x720" gives 1600 and 720, while in "1600x720x2" the
            // second half is "720x2", which parseNumber refuses.
            const std::size_t x = v->find('x');
            if (x == std::string::npos || !parseNumber(v->substr(0, x), w) || !parseNumber(v->substr(x + 1), h) || w < 64 ||
                h < 64 || w > 8192 || h > 8192) {
                error = "--window needs a size such as 1600x720 (64 to 8192 pixels a side), not \"" + *v + "\"";
                return std::nullopt;
            }
            o.windowSize = {w, h};
        }
        else if (a == "--record" || a == "--replay") {
            // Demos (app/demo.h).
            auto v = value();
            if (!v) return std::nullopt;
            (a == "--record" ? o.record : o.replay) = *v;
        }
        else if (a == "--watch") {
            auto v = value();
            if (!v) return std::nullopt;
            o.watches.push_back(*v);
        }
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--scene") {
            auto v = value();
            if (!v) return std::nullopt;
            o.scene = *v;
        } else if (a == "--scene-file") {
            auto v = value();
            if (!v) return std::nullopt;
            o.sceneFile = *v;
        } else if (a == "--seconds") {
            auto v = value();
            double s = 0;
            if (!v) return std::nullopt;
            if (!parseNumber(*v, s) || s < 0) {
                error = "--seconds needs a number of seconds, 0 or more, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--frames") {
            auto v = value();
            std::int64_t n = 0;
            if (!v) return std::nullopt;
            if (!parseNumber(*v, n) || n < 0) {
                error = "--frames needs a whole number, 0 or more, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--fps") {
            auto v = value();
            if (!v) return std::nullopt;
            // Parsed straight into the options, which are dropped on failure. The lower bound
            // keeps 1 / fps at no more than a second and rules out a division by zero.
            if (!parseNumber(*v, o.fps) || o.fps < 1 || o.fps > 10000) {
                error = "--fps needs a number from 1 to 10000, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.fpsGiven = true;
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return std::nullopt;
            if (!parseNumber(*v, o.seed)) {
                error = "--seed needs a whole number, 0 or more, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (a == "--input" || a == "--prefs" || a == "--log" || a == "--report" || a == "--content") {
            auto v = value();
            if (!v) return std::nullopt;
            (a == "--input"     ? o.input
             : a == "--prefs"   ? o.prefs
             : a == "--log"     ? o.log
             : a == "--content" ? o.content
                                : o.report) = *v;
        } else if (a == "--trace") {
            auto v = value();
            if (!v) return std::nullopt;
            o.trace = *v;
        } else if (a == "--trace-filter") {
            auto v = value();
            if (!v) return std::nullopt;
            std::string why;
            auto kinds = rl::parseTraceKinds(*v, why);
            if (!kinds) {
                error = "--trace-filter: " + why;
                return std::nullopt;
            }
            o.traceKinds = *kinds;
            traceFilterGiven = true;
        } else if (a == "--log-level") {
            auto v = value();
            if (!v) return std::nullopt;
            auto level = rl::parseLogLevel(*v);
            if (!level) {
                error = "--log-level needs trace, debug, info, warn or error, not \"" + *v + "\"";
                return std::nullopt;
            }
            o.logLevel = *level;
            o.logLevelGiven = true;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (traceFilterGiven && !o.trace) {
        error = "--trace-filter needs --trace FILE";
        return std::nullopt;
    }
    if (o.scene && o.sceneFile) {
        error = "--scene and --scene-file cannot be combined";
        return std::nullopt;
    }
    if (o.seconds && o.frames) {
        error = "--seconds and --frames cannot be combined";
        return std::nullopt;
    }
    if (o.headless && (o.screenshot || o.touch || o.debugOverlay || o.inspector || o.fixedStep || o.windowSize || o.fullscreen)) {
        error = "--screenshot, --touch, --debug-overlay, --inspector, --fixed-step, --window and --fullscreen need the window "
                "(leave out --headless)";
        return std::nullopt;
    }
    if (o.replay) {
        // A replay is headless and takes its scene, seed, clock and input from the demo.
        o.headless = true;
        // The seed has a default and no flag to say it was given, so the arguments are searched
        // instead. value() refuses anything that starts with "--", so a match is the option itself
        // and not another option's value.
        if (o.record || o.bot || o.scene || o.sceneFile || o.seconds || o.frames || o.fpsGiven || o.input || o.adsReady || o.prefs ||
            std::find(args.begin(), args.end(), "--seed") != args.end()) {
            error = "--replay takes the scene, seed, clock and input from the demo: leave out --record, --bot, --scene, --scene-file, "
                    "--seconds, --frames, --fps, --seed, --input, --prefs and --ads-ready";
            return std::nullopt;
        }
    }
    if (o.fullscreen && o.windowSize) {
        error = "--window and --fullscreen cannot be combined";
        return std::nullopt;
    }
    return o;
}

// A higher level is quieter. By default the console shows warnings and errors; "--log-level debug"
// alone lowers it to debug, but with --log the detail goes to the file and the console stays at
// Warn. "--log-level error" gives Error either way, and quietConsole acts here as --log does.
rl::LogLevel consoleLevel(const RunOptions& options) {
    const rl::LogLevel quiet = std::max(options.logLevel, rl::LogLevel::Warn);
    if (options.quietConsole || options.log || !options.logLevelGiven) return quiet;
    return options.logLevel;
}

// Holds the event trace open for as long as the object lives. If the trace cannot start this
// throws, and both runners turn that into an error line.
TraceRun::TraceRun(const RunOptions& options) {
    if (!options.trace) return;
    std::string error;
    if (!rl::Trace::start(options.traceKinds, options.trace, &error)) throw std::runtime_error(error);
}

TraceRun::~TraceRun() { rl::Trace::stop(); }

int runHeadless(const RunOptions& options) {
    auto fail = [](const std::string& line) {
        std::fprintf(stderr, "ridgeline: %s\n", line.c_str());
        return 1;
    };
    if (options.replay) return runReplay(options);
    if (options.log) {
        std::string error;
        if (!rl::Log::openFile(*options.log, options.logLevel, &error)) return fail(error);
    }
    rl::Log::setConsoleLevel(consoleLevel(options));
    // Comes before the engine and the scene, so whatever they draw while loading is part of the
    // same sequence; runReplay seeds at the same point.
    rl::Random::seed(options.seed);

    try {
        std::optional<rl::InputScript> script;
        if (options.input) script = rl::InputScript::fromFile(*options.input);

        rl::EngineOptions engineOptions;
        engineOptions.preferencesFile = options.prefs ? *options.prefs : rl::Preferences::defaultPath();
        if (options.content) engineOptions.contentDir = *options.content;
        engineOptions.deterministicLoads = true;
        rl::Engine engine(engineOptions);
        // Declared after the engine and so destroyed before it: the trace stops while the engine
        // still exists, on an exception too.
        const TraceRun trace(options);
        ads::Advertising& advertising = ads::Advertising::instance();
        advertising.configureFromFolder(engine.content().dir());
        if (options.adsReady) advertising.makeEverythingReady();
        SceneRuns scenes(engine);
        engine.addSystem(scenes);
        // The script is checked against the scenes here, before the first frame, and
        // checkRecordable is asked only when a demo is being made.
        if (script) {
            script->checkScenes(engine.content().buildOrder());
            if (options.record) script->checkRecordable();
            script->attach(engine);
            engine.addSystem(*script);
        }
        // The bot writes after any script, so its inputs are the ones the frame reads.
        std::optional<bot::Bot> player;
        if (options.bot) {
            player.emplace(engine);
            engine.addSystem(*player);
        }
        // Demos: the recorder reads the input layer once every source wrote.
        std::optional<demo::Recorder> recorder;
        if (options.record) {
            // Built after the seed and the preferences are in place but before the scene loads,
            // because the constructor copies the preferences into the demo's first line and a
            // replay starts from them.
            recorder.emplace(engine, *options.record, demo::Header{options.seed, options.scene, options.sceneFile, options.adsReady});
            engine.addSystem(*recorder);
        }

        if (options.sceneFile) {
            engine.loadSceneFile(*options.sceneFile);
        } else {
            const auto& order = engine.content().buildOrder();
            // front() must not be called on an empty list; with a scene named on the command line
            // it is not needed.
            if (!options.scene && order.empty()) return fail("the build order is empty");
            engine.loadScene(options.scene ? *options.scene : order.front());
        }

        const double dt = 1.0 / options.fps;
        // Rounds up to whole frames: 0.5 s at 25 fps is 12.5 and runs 13. The 1e-9 absorbs
        // rounding error: 0.07 * 100 comes out as 7.000000000000001, which would otherwise make 8
        // frames of 7. With neither option given it is 10 seconds, 600 frames at 60 fps.
        const std::int64_t frames =
            options.frames ? *options.frames : static_cast<std::int64_t>(std::ceil(options.seconds.value_or(10.0) * options.fps - 1e-9));
        std::int64_t ran = 0;
        for (; ran < frames && !engine.quitRequested(); ++ran) {
            engine.step(static_cast<float>(dt));
            // Follows each step, because inputWritten gathered the line during it and the next
            // step would overwrite it.
            if (recorder) recorder->frameDone();
        }
        // Finished before the report is made, so the final hash is of the state right after the
        // last step.
        if (recorder && !recorder->finish()) return fail("cannot write the demo to " + options.record->string());

        const nlohmann::json report = makeReport(engine, ran, options.watches);
        if (options.report) {
            std::ofstream out(*options.report, std::ios::trunc);
            if (!out || !(out << report.dump(2) << '\n')) return fail("cannot write the report to " + options.report->string());
        }
        std::fputs(summarize(report).c_str(), stdout);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    rl::Log::closeFile();
    return 0;
}

// Plays the demo with its own seed, preferences, scene and frame times, and compares state hashes
// wherever the recording holds one. The first difference ends the run with 1 and names the demo's
// line, the frame and, at a check, what differs.
int runReplay(const RunOptions& options) {
    auto fail = [](const std::string& line) {
        std::fprintf(stderr, "ridgeline: %s\n", line.c_str());
        rl::Log::closeFile();
        return 1;
    };
    if (options.log) {
        std::string error;
        if (!rl::Log::openFile(*options.log, options.logLevel, &error)) return fail(error);
    }
    rl::Log::setConsoleLevel(consoleLevel(options));
    const std::string file = options.replay->string();
    try {
        // Read in full before an engine exists, so a malformed demo fails early. Player keeps a
        // reference to it, so it must outlive the stepping.
        const demo::Demo recorded = demo::Demo::read(*options.replay);
        rl::Random::seed(recorded.header.seed);

        rl::EngineOptions engineOptions;  // the preferences as recorded, in memory only
        if (options.content) engineOptions.contentDir = *options.content;
        engineOptions.deterministicLoads = true;
        rl::Engine engine(engineOptions);
        const TraceRun trace(options);
        // Demo::read has checked the pairs, so v[0] and v[1] are there with matching types. A
        // float comes back from its bits, 1056964608 to 0.5, without rounding.
        for (const auto& [key, v] : recorded.prefs) {
            const std::string type = v[0].get<std::string>();
            if (type == "i") engine.preferences().setInt(key, v[1].get<int>());
            else if (type == "f") engine.preferences().setFloat(key, std::bit_cast<float>(v[1].get<std::uint32_t>()));
            else engine.preferences().setString(key, v[1].get<std::string>());
        }
        ads::Advertising& advertising = ads::Advertising::instance();
        advertising.configureFromFolder(engine.content().dir());
        if (recorded.header.adsReady) advertising.makeEverythingReady();
        SceneRuns scenes(engine);  // the report's "scenes", as the recorded run's
        engine.addSystem(scenes);
        demo::Player player(engine, recorded);
        engine.addSystem(player);
        try {
            if (recorded.header.sceneFile) engine.loadSceneFile(*recorded.header.sceneFile);
            else engine.loadScene(*recorded.header.scene);
        } catch (const std::exception& e) {
            return fail(file + ":1: " + e.what());
        }

        std::map<std::string, std::uint32_t> expected;  // each part's hash at the last check
        std::size_t checks = 0;
        std::int64_t ran = 0;
        for (const demo::Demo::Frame& f : recorded.frames) {
            // Asked before each recorded frame: a quit with frames still to play is a difference,
            // while one in the last frame is not.
            if (engine.quitRequested())
                return fail(fmt::format("{}:{}: the game quit after frame {}, the recording ran {} frames", file, recorded.endLine, ran,
                                        recorded.frames.size()));
            // The recording notes a focus pause on the frame after it, so it has to happen before
            // that frame's step.
            if (f.pause) PauseShortcut::pauseActiveLevel();
            // One step per entry keeps this loop and Player::frameBegin on the same frame: Player
            // sets the input, this gives the time.
            engine.step(f.dt);
            ++ran;
            if (!f.check) continue;
            ++checks;
            // The lists hold changes only, so they are applied before the hashes are compared and
            // even when those match; skipping one would leave `expected` out of date for later
            // checks.
            for (const auto& [name, h] : f.parts) {
                if (h) expected[name] = *h;
                else expected.erase(name);
            }
            const demo::StateHash now = demo::hashState(engine);
            if (now.all == f.hash) continue;
            // The first part, in the scene's order, that is not as recorded.
            std::string where = fmt::format("{} active objects, {} recorded", now.objects, f.objects);
            std::set<std::string> seen;
            bool named = false;
            // Stops at the first part that is new or differs, in the order hashState lists them.
            // `seen` is then incomplete, which is why the search for missing parts below runs only
            // when this one found nothing.
            for (const auto& [name, h] : now.parts) {
                seen.insert(name);
                auto it = expected.find(name);
                if (it == expected.end()) where = fmt::format("\"{}\" is there, not in the recording", name);
                else if (it->second != h)
                    where = fmt::format("\"{}\" differs (recorded {}, replayed {})", name, demo::hex(it->second, 8), demo::hex(h, 8));
                else continue;
                named = true;
                break;
            }
            if (!named)
                for (const auto& [name, h] : expected)
                    if (!seen.count(name)) {
                        where = fmt::format("\"{}\" is in the recording, not in the game", name);
                        break;
                    }
            return fail(fmt::format("{}:{}: frame {} (game time {:.3f} s): the state differs from the recording: {}", file, f.line, ran,
                                    engine.clock().timePrecise(), where));
        }
        // Catches a difference that arose after the last check, and covers a demo too short to
        // have one.
        if (demo::hashState(engine).all != recorded.finalHash)
            return fail(fmt::format("{}:{}: frame {}: the final state differs from the recording", file, recorded.endLine, ran));

        const nlohmann::json report = makeReport(engine, ran, options.watches);
        if (options.report) {
            std::ofstream out(*options.report, std::ios::trunc);
            if (!out || !(out << report.dump(2) << '\n')) return fail("cannot write the report to " + options.report->string());
        }
        std::printf("replay %s: %lld frames, %zu checks, every one as recorded\n", file.c_str(), static_cast<long long>(ran), checks);
        std::fputs(summarize(report).c_str(), stdout);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
    rl::Log::closeFile();
    return 0;
}

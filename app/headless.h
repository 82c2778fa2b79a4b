#pragma once
// The headless runner: runs a scene with a fixed frame time, a seeded random generator and
// optional scripted input, then writes a report. The same scene, seed and input give the
// same report, bit for bit.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/trace.h"

struct RunOptions {
    bool headless = false;
    std::optional<std::string> scene;
    std::optional<std::filesystem::path> sceneFile;
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    double fps = 60;
    bool fpsGiven = false;  // the window runs on this fixed clock instead of the wall clock
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> input;
    std::optional<std::filesystem::path> prefs;
    std::optional<std::filesystem::path> content;
    std::optional<std::pair<int, int>> windowSize;  // the window's width and height (default: from the screen)
    bool fullscreen = false;                         // the window fills the monitor
    std::optional<std::filesystem::path> log;
    rl::LogLevel logLevel = rl::LogLevel::Info;
    bool logLevelGiven = false;
    std::optional<std::filesystem::path> report;
    std::optional<std::filesystem::path> trace;  // the event trace, one JSON object a line
    std::uint32_t traceKinds = rl::kAllTraceKinds;  // --trace-filter
    bool adsReady = false;
    bool bot = false;  // the bot plays the level through the player's inputs
    // Demos: record this session, or replay a recorded one headless (see app/demo.h).
    std::optional<std::filesystem::path> record;
    std::optional<std::filesystem::path> replay;
    std::vector<std::string> watches;  // --watch PATH_OR_TAG: objects described in the report
    bool help = false;
    // The console keeps to warnings and errors even with --log-level: the play command's demo,
    // where the game's diagnostic lines would bury its summary.
    bool quietConsole = false;
    // The window only.
    std::optional<std::filesystem::path> screenshot;  // a PNG of the last frame run (--frames N)
    bool touch = false;         // the mouse drives the on-screen touch controls
    bool debugOverlay = false;  // draw calls, triangles and frame time over the game
    bool inspector = false;     // the live inspector up from the start
    // The headless run's frames in the window: a fixed clock (1/fps per drawn frame), scene
    // loads step by step instead of on the loader thread, and focus loss ignored.
    bool fixedStep = false;
};

// Parses the command line; on a fault returns nullopt with one line in `error`.
std::optional<RunOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usage();
// What the console shows: warnings and errors, unless --log-level asks for more and no --log
// file takes the lines (the file keeps everything at its level). A minute of play writes
// thousands of diagnostic lines, which would bury what the console is for.
rl::LogLevel consoleLevel(const RunOptions& options);

// Starts the event trace that --trace asks for (none: nothing); it stops when this goes.
struct TraceRun {
    explicit TraceRun(const RunOptions& options);
    ~TraceRun();
    TraceRun(const TraceRun&) = delete;
    TraceRun& operator=(const TraceRun&) = delete;
};

// Runs and returns the exit status; a fault writes one line to standard error.
int runHeadless(const RunOptions& options);
// --replay: runs a demo headless; 0 when every check matches the recording, else 1 with one
// line naming the demo's line, the frame and the first part of the state that differs.
int runReplay(const RunOptions& options);

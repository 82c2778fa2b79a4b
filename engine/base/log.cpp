/*
 * Sends each line to up to three kinds of sink: stderr, one file and the registered LogCapture
 * objects, each with its own level. Every change to a sink ends in updateThreshold(), which stores
 * the lowest level wanted; as that is only the lowest, write() tests each sink again. write()
 * holds the mutex for the whole line, so lines from several threads do not mix.
 */
#include "engine/base/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace rl {
namespace {

struct Sinks {
    LogLevel console = LogLevel::Info;
    std::unique_ptr<std::ofstream> file;
    LogLevel fileLevel = LogLevel::Off;
    std::vector<LogCapture*> captures;
    const std::int64_t* frame = nullptr;
    const double* gameTime = nullptr;
    std::thread::id stampThread;  // the clock belongs to this thread
    // Loader threads write lines too.
    std::mutex mutex;
};

// Built on first use, so logging also works from the constructors of other globals.
Sinks& sinks() {
    static Sinks s;
    return s;
}

}  // namespace

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    static constexpr std::pair<std::string_view, LogLevel> names[] = {
        {"trace", LogLevel::Trace}, {"debug", LogLevel::Debug}, {"info", LogLevel::Info},
        {"warn", LogLevel::Warn},   {"error", LogLevel::Error}, {"off", LogLevel::Off}};
    for (auto [n, l] : names)
        if (n == name) return l;
    return std::nullopt;
}

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Trace: return "trace";
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
        case LogLevel::Off: return "off";
    }
    return "?";
}

void Log::setConsoleLevel(LogLevel level) {
    sinks().console = level;
    updateThreshold();
}

bool Log::openFile(const std::filesystem::path& path, LogLevel level, std::string* error) {
    // Opened before the current file is replaced, so a failure leaves the sinks as they were.
    // trunc empties an existing file.
    auto file = std::make_unique<std::ofstream>(path, std::ios::trunc);
    if (!*file) {
        if (error) *error = "cannot open log file " + path.string();
        return false;
    }
    {
        std::scoped_lock lock(sinks().mutex);
        sinks().file = std::move(file);
        sinks().fileLevel = level;
    }
    updateThreshold();
    return true;
}

void Log::closeFile() {
    {
        std::scoped_lock lock(sinks().mutex);
        sinks().file.reset();
        sinks().fileLevel = LogLevel::Off;
    }
    updateThreshold();
}

// Keeps the pointers, not the values: both targets must outlive their use here or be replaced with
// null first. The calling thread becomes the one whose lines are stamped.
void Log::setStamp(const std::int64_t* frame, const double* gameTime) {
    Sinks& s = sinks();
    std::scoped_lock lock(s.mutex);
    s.frame = frame;
    s.gameTime = gameTime;
    s.stampThread = std::this_thread::get_id();
}

void Log::updateThreshold() {
    Sinks& s = sinks();
    // No file counts as Off, which has to be the highest level for this to work. Console at info,
    // file at debug and a capture at warn give debug.
    LogLevel t = std::min(s.console, s.file ? s.fileLevel : LogLevel::Off);
    for (const LogCapture* c : s.captures) t = std::min(t, c->level_);
    threshold_ = t;
}

void Log::write(LogLevel level, std::string_view text) {
    Sinks& s = sinks();
    std::scoped_lock lock(s.mutex);
    // Captures come before the early return, so they get lines that console and file both drop, as
    // bare text without stamp or level.
    for (LogCapture* c : s.captures)
        if (level >= c->level_) c->lines_.push_back({level, std::string(text)});
    if (level < s.console && !(s.file && level >= s.fileLevel)) return;

    std::string stamp;
    // Another thread would read the clock while the main thread advances it: no stamp there.
    if (s.frame && s.gameTime && std::this_thread::get_id() == s.stampThread) stamp = fmt::format("[{} {:.3f}] ", *s.frame, *s.gameTime);
    // A stamped line reads like "[120 2.000] warn: text".
    std::string line = fmt::format("{}{}: {}\n", stamp, logLevelName(level), text);
    if (level >= s.console) std::fputs(line.c_str(), stderr);
    if (s.file && level >= s.fileLevel) {
        *s.file << line;
        // Errors reach the disk at once, so a crash right after them still leaves them behind.
        if (level >= LogLevel::Error) s.file->flush();
    }
}

LogCapture::LogCapture(LogLevel level) : level_(level) {
    {
        // The list holds plain addresses, so the destructor has to take this one out again.
        std::scoped_lock lock(sinks().mutex);
        sinks().captures.push_back(this);
    }
    Log::updateThreshold();
}

LogCapture::~LogCapture() {
    {
        std::scoped_lock lock(sinks().mutex);
        auto& c = sinks().captures;
        c.erase(std::remove(c.begin(), c.end(), this), c.end());
    }
    Log::updateThreshold();
}

// Counts lines whose whole text is equal; contains() accepts a fragment.
int LogCapture::count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

bool LogCapture::contains(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

}  // namespace rl

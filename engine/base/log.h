#pragma once
// The log: plain text lines with a level, sent to standard error, an optional file and any
// captures a test holds open. Formatting happens only when some sink wants the level, so
// per-frame diagnostics cost one comparison when they are filtered out.
#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel : std::uint8_t { Trace, Debug, Info, Warn, Error, Off };

std::optional<LogLevel> parseLogLevel(std::string_view name);
std::string_view logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    // Lines below `level` are dropped by the console (standard error). Default: Info.
    static void setConsoleLevel(LogLevel level);
    // Opens (truncates) a file sink; returns false with `error` filled when it cannot be opened.
    static bool openFile(const std::filesystem::path& path, LogLevel level, std::string* error = nullptr);
    static void closeFile();
    // Lines carry the frame number and game time of the clock given here (none: no stamp).
    static void setStamp(const std::int64_t* frame, const double* gameTime);

    static bool enabled(LogLevel level) { return level >= threshold_; }
    static void write(LogLevel level, std::string_view text);

    template <class... A> static void trace(fmt::format_string<A...> f, A&&... a) { emit(LogLevel::Trace, f, std::forward<A>(a)...); }
    template <class... A> static void debug(fmt::format_string<A...> f, A&&... a) { emit(LogLevel::Debug, f, std::forward<A>(a)...); }
    template <class... A> static void info(fmt::format_string<A...> f, A&&... a) { emit(LogLevel::Info, f, std::forward<A>(a)...); }
    template <class... A> static void warn(fmt::format_string<A...> f, A&&... a) { emit(LogLevel::Warn, f, std::forward<A>(a)...); }
    template <class... A> static void error(fmt::format_string<A...> f, A&&... a) { emit(LogLevel::Error, f, std::forward<A>(a)...); }

private:
    friend class LogCapture;
    template <class... A> static void emit(LogLevel level, fmt::format_string<A...> f, A&&... a) {
        if (enabled(level)) write(level, fmt::format(f, std::forward<A>(a)...));
    }
    static void updateThreshold();
    static inline LogLevel threshold_ = LogLevel::Info;
};

// Collects every line written while it is alive (tests read them back). Captures nest.
class LogCapture {
public:
    explicit LogCapture(LogLevel level = LogLevel::Trace);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // Number of lines whose text equals `text` exactly.
    int count(std::string_view text) const;
    // Whether some line contains `fragment`.
    bool contains(std::string_view fragment) const;
    void clear() { lines_.clear(); }

private:
    friend class Log;
    LogLevel level_;
    std::vector<LogLine> lines_;
};

}  // namespace rl

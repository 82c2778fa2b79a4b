#pragma once
// The event trace: what happened in a run, one JSON object a line, each stamped with the frame
// and the game time. Hooks across the engine and the game ask `Trace::on(kind)` first — one
// test of a flag word — and build their line only when it answers yes, so a run with the
// trace off pays a branch per hook and formats nothing. Lines carry names, never addresses
// or wall time: identical runs give identical traces.
//
// The last lines are kept in memory too (a ring), for whoever wants to show them live.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/math.h"

namespace rl {

enum class TraceKind : std::uint8_t { Message, Invoke, Spawn, Remove, Sound, Value, Shot, Strike, Hit, Scene, Count };

std::string_view traceKindName(TraceKind kind);
// "message,sound" -> the mask of those kinds; an unknown or empty entry fills `error`.
std::optional<std::uint32_t> parseTraceKinds(std::string_view list, std::string& error);
constexpr std::uint32_t kAllTraceKinds = (1u << static_cast<unsigned>(TraceKind::Count)) - 1;

class Trace {
public:
    static bool on(TraceKind kind) { return (mask_ >> static_cast<unsigned>(kind)) & 1u; }
    static bool active() { return mask_ != 0; }

    // Starts recording `kinds` into the ring and, when given, into `file` (truncated). False
    // with `error` filled when the file cannot be opened; nothing starts then.
    static bool start(std::uint32_t kinds, const std::optional<std::filesystem::path>& file, std::string* error = nullptr);
    // Stops recording and closes the file (written out whole).
    static void stop();
    // Lines carry the frame number and game time of the clock given here.
    static void setStamp(const std::int64_t* frame, const double* gameTime);

    // The last lines recorded, oldest first.
    static std::vector<std::string> recent();
    static constexpr std::size_t kRecent = 256;

    // Checks that run at the end of each frame while the trace is on (values nobody announces
    // when they change: the game's level values). `baseline` is true once when recording
    // starts, so the check can note where things stand without writing a line.
    using FrameProbe = void (*)(bool baseline);
    static bool addFrameProbe(FrameProbe probe);
    static void frameEnded();

    static void write(TraceKind kind, nlohmann::ordered_json fields);

private:
    static inline std::uint32_t mask_ = 0;
};

// One line under construction: fields in the order given, written when it goes out of scope.
// Build one only after Trace::on said yes.
class TraceEvent {
public:
    explicit TraceEvent(TraceKind kind) : kind_(kind) {}
    ~TraceEvent() { Trace::write(kind_, std::move(fields_)); }
    TraceEvent(const TraceEvent&) = delete;
    TraceEvent& operator=(const TraceEvent&) = delete;

    TraceEvent& text(const char* key, std::string_view value) { fields_[key] = std::string(value); return *this; }
    TraceEvent& none(const char* key) { fields_[key] = nullptr; return *this; }
    TraceEvent& whole(const char* key, std::int64_t value) { fields_[key] = value; return *this; }
    TraceEvent& flag(const char* key, bool value) { fields_[key] = value; return *this; }
    // Floats print as their shortest decimal (0.1, not 0.10000000149011612).
    TraceEvent& number(const char* key, double value);
    TraceEvent& number(const char* key, float value);
    TraceEvent& point(const char* key, Vec3 p);
    TraceEvent& json(const char* key, nlohmann::ordered_json value) { fields_[key] = std::move(value); return *this; }

private:
    TraceKind kind_;
    nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
};

}  // namespace rl

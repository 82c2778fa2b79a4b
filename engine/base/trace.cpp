/*
 * Records events as JSON lines into an in-memory ring and, when asked, a file. A TraceEvent
 * collects fields and passes them to Trace::write from its destructor; write adds the frame, time
 * and kind, then stores the text. start sets the kind mask that Trace::on tests, and stop clears
 * it. File, ring, clock pointers and probes sit in one State without a lock, so calls must not
 * overlap across threads.
 */
#include "engine/base/trace.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include <fmt/format.h>

namespace rl {
namespace {

// Indexed by TraceKind's value, so the order must match the enum; an entry's index is also its bit
// in the kind mask.
constexpr std::array<std::string_view, static_cast<std::size_t>(TraceKind::Count)> kNames = {
    "message", "invoke", "spawn", "remove", "sound", "value", "shot", "strike", "hit", "scene"};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct State {
    std::unique_ptr<std::FILE, FileCloser> file;
    std::vector<std::string> ring;
    std::size_t next = 0;  // where the next line goes once the ring is full
    // Read at every write rather than copied, so the clock must stay alive while lines are
    // written. Null stamps the line with 0.
    const std::int64_t* frame = nullptr;
    const double* time = nullptr;
    std::vector<Trace::FrameProbe> probes;
};

// Built on first use, so a probe registered while other files' statics are being initialised finds
// it ready.
State& state() {
    static State s;
    return s;
}

}  // namespace

std::string_view traceKindName(TraceKind kind) { return kNames.at(static_cast<std::size_t>(kind)); }

std::optional<std::uint32_t> parseTraceKinds(std::string_view list, std::string& error) {
    std::uint32_t mask = 0;
    std::size_t from = 0;
    // The <= gives an empty list, or the nothing after a trailing comma, its own pass, where it
    // fails as an unknown kind. For "message,sound" the commas are found at 7 and at the end, 13,
    // so bits 0 and 4 are set and the mask is 17.
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string_view entry = list.substr(from, comma - from);
        std::size_t i = 0;
        while (i < kNames.size() && kNames[i] != entry) ++i;
        if (i == kNames.size()) {
            error = fmt::format("unknown trace kind \"{}\" (kinds: message, invoke, spawn, remove, sound, value, shot, strike, hit, scene)",
                                entry);
            return std::nullopt;
        }
        mask |= 1u << i;
        from = comma + 1;
    }
    return mask;
}

bool Trace::start(std::uint32_t kinds, const std::optional<std::filesystem::path>& file, std::string* error) {
    // Stopping first closes an earlier file and clears the mask, so a failed open below leaves the
    // trace off.
    stop();
    State& s = state();
    if (file) {
        s.file.reset(std::fopen(file->string().c_str(), "wb"));
        if (!s.file) {
            if (error) *error = "cannot write the trace to " + file->string();
            return false;
        }
    }
    s.ring.clear();
    s.next = 0;
    mask_ = kinds & kAllTraceKinds;
    // Probes take their baseline only once the ring is cleared and the mask is set.
    for (FrameProbe probe : s.probes) probe(true);
    return true;
}

void Trace::stop() {
    mask_ = 0;
    state().file.reset();
}

void Trace::setStamp(const std::int64_t* frame, const double* gameTime) {
    state().frame = frame;
    state().time = gameTime;
}

std::vector<std::string> Trace::recent() {
    const State& s = state();
    std::vector<std::string> out;
    out.reserve(s.ring.size());
    // Until the ring is full next stays 0 and lines come out as pushed. Once full, next is the
    // oldest line: with 256 lines and next at 3, the walk goes 3 to 255, then 0 to 2.
    for (std::size_t i = 0; i < s.ring.size(); ++i) out.push_back(s.ring[(s.next + i) % s.ring.size()]);
    return out;
}

bool Trace::addFrameProbe(FrameProbe probe) {
    state().probes.push_back(probe);
    return true;
}

void Trace::frameEnded() {
    if (!on(TraceKind::Value)) return;
    for (FrameProbe probe : state().probes) probe(false);
}

void Trace::write(TraceKind kind, nlohmann::ordered_json fields) {
    State& s = state();
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["frame"] = s.frame ? *s.frame : 0;
    line["time"] = s.time ? *s.time : 0.0;
    line["kind"] = std::string(traceKindName(kind));
    // Copied in after the stamp, so a field called "frame", "time" or "kind" would replace the
    // stamped value.
    for (auto& [key, value] : fields.items()) line[key] = std::move(value);
    std::string text = line.dump();
    if (s.file) {
        std::fwrite(text.data(), 1, text.size(), s.file.get());
        std::fputc('\n', s.file.get());
    }
    if (s.ring.size() < Trace::kRecent) {
        s.ring.push_back(std::move(text));
    } else {
        s.ring[s.next] = std::move(text);
        s.next = (s.next + 1) % s.ring.size();
    }
}

TraceEvent& TraceEvent::number(const char* key, double value) {
    fields_[key] = value;
    return *this;
}

TraceEvent& TraceEvent::number(const char* key, float value) {
    fields_[key] = shortestDecimal(value);
    return *this;
}

TraceEvent& TraceEvent::point(const char* key, Vec3 p) {
    fields_[key] = {shortestDecimal(p.x), shortestDecimal(p.y), shortestDecimal(p.z)};
    return *this;
}

}  // namespace rl

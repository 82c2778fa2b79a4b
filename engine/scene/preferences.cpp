#include "engine/scene/preferences.h"

#include "engine/base/log.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

namespace rl {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

static_assert(sizeof(int) == sizeof(std::int32_t), "preferences store ints as 32 bits");

constexpr std::string_view kFormatName = "ridgeline-preferences";
constexpr int kFormatVersion = 1;
// Moving an unreadable file aside gives up after this many names are taken.
constexpr int kAsideAttempts = 100;
// Doubles from here on round to a float infinity: FLT_MAX plus half its last place.
constexpr double kFloatOverflow = 0x1.ffffffp127;

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t length;
        std::uint32_t cp;
        if (c < 0x80) { ++i; continue; }
        if (c >= 0xc2 && c <= 0xdf) { length = 2; cp = c & 0x1fu; }
        else if (c >= 0xe0 && c <= 0xef) { length = 3; cp = c & 0x0fu; }
        else if (c >= 0xf0 && c <= 0xf4) { length = 4; cp = c & 0x07u; }
        else return false;
        if (s.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xc0u) != 0x80u) return false;
            cp = (cp << 6) | (t & 0x3fu);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10ffff ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}

// A float as a JSON value that reads back as exactly the same float. Finite values are written
// with the fewest digits that do so (0.1, not 0.10000000149011612) so the file stays readable.
json floatToJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    std::string shortest = fmt::format("{}", f);
    double d = 0;
    auto [end, ec] = std::from_chars(shortest.data(), shortest.data() + shortest.size(), d);
    if (ec == std::errc() && end == shortest.data() + shortest.size() &&
        std::bit_cast<std::uint32_t>(static_cast<float>(d)) == std::bit_cast<std::uint32_t>(f))
        return d;
    return static_cast<double>(f);
}

std::optional<float> floatFromJson(const json& j) {
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
        return std::nullopt;
    }
    if (!j.is_number()) return std::nullopt;
    double d = j.get<double>();
    if (!(std::fabs(d) < kFloatOverflow)) return std::nullopt;
    return static_cast<float>(d);
}

// Reads the "values" member of a file in our format; returns why it cannot when it cannot.
std::optional<std::string> parseDocument(const json& doc, Preferences::Entries& out) {
    if (!doc.is_object()) return "not a JSON object";
    for (const auto& [name, member] : doc.items())
        if (name != "format" && name != "version" && name != "values") return fmt::format("unexpected member \"{}\"", name);
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormatName)
        return fmt::format("\"format\" is not \"{}\"", kFormatName);
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return "\"version\" is missing or not an integer";
    if (*version != kFormatVersion) return fmt::format("unsupported version {}", version->dump());
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return "\"values\" is missing or not an object";

    for (const auto& [key, entry] : values->items()) {
        if (!entry.is_object() || entry.size() != 1)
            return fmt::format("the entry \"{}\" is not an object with exactly one member", key);
        const std::string& kind = entry.begin().key();
        const json& v = entry.begin().value();
        if (kind == "int") {
            if (!v.is_number_integer()) return fmt::format("the int \"{}\" is not a JSON integer", key);
            bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::uint64_t{INT32_MAX}
                                               : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
            if (!fits) return fmt::format("the int \"{}\" is out of range ({})", key, v.dump());
            out.insert_or_assign(key, static_cast<std::int32_t>(v.get<std::int64_t>()));
        } else if (kind == "float") {
            std::optional<float> f = floatFromJson(v);
            if (!f) return fmt::format("the float \"{}\" is not a float ({})", key, v.dump());
            out.insert_or_assign(key, *f);
        } else if (kind == "string") {
            if (!v.is_string()) return fmt::format("the string \"{}\" is not a JSON string", key);
            out.insert_or_assign(key, v.get<std::string>());
        } else {
            return fmt::format("the entry \"{}\" has an unknown kind \"{}\"", key, kind);
        }
    }
    return std::nullopt;
}

// The file as nlohmann's dump(2) of {"format", "version", "values": {key: {kind: value}}} would
// write it, byte for byte, but written straight out: a document tree of 100,000 small objects
// costs more than the file itself. Keys and strings are escaped, and numbers written, by the
// library all the same.
std::string serialize(const Preferences::Entries& entries) {
    std::string out;
    out.reserve(64 + entries.size() * 48);
    out += "{\n  \"format\": ";
    out += json(kFormatName).dump();
    out += ",\n  \"version\": ";
    out += json(kFormatVersion).dump();
    out += ",\n  \"values\": {";
    bool first = true;
    for (const auto& [key, value] : entries) {
        out += first ? "\n    " : ",\n    ";
        first = false;
        out += json(key).dump();
        out += ": {\n      ";
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            out += "\"int\": ";
            out += std::to_string(*i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            out += "\"float\": ";
            out += floatToJson(*f).dump();
        } else {
            out += "\"string\": ";
            out += json(std::get<std::string>(value)).dump();
        }
        out += "\n    }";
    }
    out += first ? "}\n}\n" : "\n  }\n}\n";
    return out;
}

// Reads a whole file; returns why it cannot when it cannot.
std::optional<std::string> readFile(const fs::path& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fmt::format("cannot open it: {}", errnoText(errno));
    char buffer[8192];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
    int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error != 0) return fmt::format("cannot read it: {}", errnoText(error));
    return std::nullopt;
}

// Writes `text` to a fresh file beside `target`, makes it durable, then renames it over the
// target: readers (and a crash) see the old file or the new one, never a partial one.
std::optional<std::string> writeAtomically(const fs::path& target, const std::string& text) {
    fs::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fmt::format("cannot create the folder {}: {}", folder.string(), ec.message());
    }

    // A name of our own (process id and a counter) so two running games cannot write into
    // one temporary file; O_EXCL makes sure an existing file is never truncated.
    static std::atomic<unsigned> counter = 0;
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target;
        temp += fmt::format(".tmp-{}-{}", static_cast<long>(::getpid()), counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fmt::format("cannot create {}: {}", temp.string(), errnoText(errno));

    auto fail = [&](std::string_view step) {
        std::string why = fmt::format("cannot {} {}: {}", step, temp.string(), errnoText(errno));
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    for (std::size_t done = 0; done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("write");
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("flush");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("close");
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string why = fmt::format("cannot rename {} over it: {}", temp.string(), errnoText(errno));
        ::unlink(temp.c_str());
        return why;
    }
    // The rename itself must reach the disk too; failing here only loses durability, not data.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

}  // namespace

fs::path Preferences::defaultPath() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
        return fs::path(data) / "ridgeline" / "preferences.json";
    // Without any home the working folder is the last resort.
    return fs::path(homeFolder()) / ".local" / "share" / "ridgeline" / "preferences.json";
}

Preferences::Preferences() = default;

Preferences::Preferences(fs::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

void Preferences::load() {
    std::error_code ec;
    fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) return;
    if (ec) return moveAside(fmt::format("cannot examine it: {}", ec.message()));
    if (status.type() != fs::file_type::regular) return moveAside("it is not a regular file");

    std::string text;
    if (auto error = readFile(file_, text)) return moveAside(*error);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        return moveAside(fmt::format("not valid JSON: {}", e.what()));
    }
    Entries loaded;
    if (auto error = parseDocument(doc, loaded)) return moveAside(*error);
    values_ = std::move(loaded);
}

void Preferences::moveAside(const std::string& reason) {
    std::string why = fmt::format("the names {}.unreadable to .unreadable-{} are all taken", file_.filename().string(),
                                  kAsideAttempts);
    for (int i = 1; i <= kAsideAttempts; ++i) {
        fs::path aside = file_;
        aside += i == 1 ? std::string(".unreadable") : fmt::format(".unreadable-{}", i);
        // A hard link never replaces an existing file, so nothing already there can be lost
        // even if another program creates the same name meanwhile.
        std::error_code ec;
        fs::create_hard_link(file_, aside, ec);
        if (ec == std::errc::file_exists) continue;
        if (!ec) {
            // Should the old name stay, saving replaces only that name: the bytes live on aside.
            fs::remove(file_, ec);
        } else {
            // No hard links here (or a folder in the file's place): rename onto a free name.
            std::error_code existsError;
            if (fs::exists(fs::symlink_status(aside, existsError))) continue;
            fs::rename(file_, aside, ec);
            if (ec) {
                why = ec.message();
                break;
            }
        }
        Log::warn("preferences: {} could not be loaded ({}); moved it aside to {} and starting with defaults",
                  file_.string(), reason, aside.string());
        return;
    }
    Log::error("preferences: {} could not be loaded ({}) nor moved aside ({}); changes stay in memory and the file "
               "is left as it is",
               file_.string(), reason, why);
    writable_ = false;
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

namespace {
template <class T> const T* lookup(const Preferences::Entries& values, std::string_view key) {
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

int Preferences::getInt(std::string_view key, int fallback) const {
    const auto* v = lookup<std::int32_t>(values_, key);
    return v ? *v : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const auto* v = lookup<float>(values_, key);
    return v ? *v : fallback;
}

std::string Preferences::getString(std::string_view key, std::string fallback) const {
    const auto* v = lookup<std::string>(values_, key);
    return v ? *v : std::move(fallback);
}

template <class T> void Preferences::set(std::string_view key, T value) {
    if (!validUtf8(key)) {
        Log::error("preferences: refused a key that is not valid UTF-8");
        return;
    }
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const T* old = std::get_if<T>(&it->second)) {
            bool same;
            if constexpr (std::is_same_v<T, float>) same = std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value);
            else same = *old == value;
            if (same) return;
        }
        it->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    dirty_ = true;
    saveFailed_ = false;
}

void Preferences::setInt(std::string_view key, int value) { set<std::int32_t>(key, value); }
void Preferences::setFloat(std::string_view key, float value) { set<float>(key, value); }

void Preferences::setString(std::string_view key, std::string value) {
    if (!validUtf8(value)) {
        Log::error("preferences: refused a string that is not valid UTF-8");
        return;
    }
    set<std::string>(key, std::move(value));
}

void Preferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
    saveFailed_ = false;
}

void Preferences::deleteAll() {
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
    saveFailed_ = false;
}

bool Preferences::saveIfDirty() {
    if (!dirty_) return true;
    // A read-only store already said at load that changes stay in memory.
    if (saveFailed_ || !writable_) return false;
    return save();
}

bool Preferences::save() {
    if (file_.empty()) {
        dirty_ = false;
        return true;
    }
    std::optional<std::string> error;
    if (!writable_) {
        error = "the file could not be loaded nor moved aside, so it is not written over";
    } else {
        try {
            error = writeAtomically(file_, serialize(values_));
        } catch (const json::exception& e) {
            error = e.what();
        }
    }
    if (error) {
        Log::error("preferences: could not save {}: {}", file_.string(), *error);
        saveFailed_ = true;
        return false;
    }
    dirty_ = false;
    saveFailed_ = false;
    return true;
}

json Preferences::toJson() const {
    json out = json::object();
    for (const auto& entry : values_) std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
    return out;
}

}  // namespace rl

#include "engine/scene/preferences.h"

#include "engine/base/log.h"
#include "engine/content/json_file.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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
// Warnings quote at most this much of a file, so a garbage file cannot flood the log.
constexpr std::size_t kExcerpt = 80;
// Names of a save's temporary files: "<file>.tmp-<process id>-<counter>".
constexpr std::string_view kTempMarker = ".tmp-";

std::string errnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// At most kExcerpt bytes of `text` as a quoted JSON string, invalid UTF-8 replaced, "..." when
// cut.
std::string excerpt(std::string_view text) {
    bool cut = text.size() > kExcerpt;
    json s = std::string(text.substr(0, kExcerpt));
    return s.dump(-1, ' ', false, json::error_handler_t::replace) + (cut ? "..." : "");
}

// Text we write about a file, kept short whatever came from it.
std::string shorten(std::string text) {
    if (text.size() > 2 * kExcerpt) {
        text.resize(2 * kExcerpt);
        text += "...";
    }
    return text;
}

std::string pointerTo(std::initializer_list<std::string_view> tokens) {
    std::string out;
    for (std::string_view t : tokens) out += "/" + jsonfile::escapeKey(t);
    return shorten(std::move(out));
}

std::string keyText(std::string_view key) { return excerpt(key); }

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

// Reads the "values" member of a file in our format; returns where and why it cannot when it
// cannot.
std::optional<std::string> parseDocument(const json& doc, Preferences::Entries& out) {
    if (!doc.is_object()) return "at the top: not a JSON object";
    for (const auto& [name, member] : doc.items())
        if (name != "format" && name != "version" && name != "values")
            return fmt::format("at {}: unexpected member {}", pointerTo({name}), keyText(name));
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get_ref<const std::string&>() != kFormatName)
        return fmt::format("at /format: \"format\" is not \"{}\"", kFormatName);
    auto version = doc.find("version");
    if (version == doc.end() || !version->is_number_integer()) return "at /version: \"version\" is missing or not an integer";
    if (*version != kFormatVersion) return fmt::format("at /version: unsupported version {}", shorten(version->dump()));
    auto values = doc.find("values");
    if (values == doc.end() || !values->is_object()) return "at /values: \"values\" is missing or not an object";

    for (const auto& [key, entry] : values->items()) {
        if (!entry.is_object() || entry.size() != 1)
            return fmt::format("at {}: the entry {} is not an object with exactly one member", pointerTo({"values", key}),
                               keyText(key));
        const std::string& kind = entry.begin().key();
        const json& v = entry.begin().value();
        const std::string place = pointerTo({"values", key, kind});
        if (kind == "int") {
            if (!v.is_number_integer()) return fmt::format("at {}: the int {} is not a JSON integer", place, keyText(key));
            bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::uint64_t{INT32_MAX}
                                               : v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX;
            if (!fits) return fmt::format("at {}: the int {} is out of range ({})", place, keyText(key), v.dump());
            out.insert_or_assign(key, static_cast<std::int32_t>(v.get<std::int64_t>()));
        } else if (kind == "float") {
            std::optional<float> f = floatFromJson(v);
            if (!f)
                return fmt::format("at {}: the float {} is not a float ({})", place, keyText(key),
                                   excerpt(v.dump(-1, ' ', false, json::error_handler_t::replace)));
            out.insert_or_assign(key, *f);
        } else if (kind == "string") {
            if (!v.is_string()) return fmt::format("at {}: the string {} is not a JSON string", place, keyText(key));
            out.insert_or_assign(key, v.get<std::string>());
        } else {
            return fmt::format("at {}: the entry {} has an unknown kind {}", pointerTo({"values", key}), keyText(key),
                               keyText(kind));
        }
    }
    return std::nullopt;
}

std::string describeSyntaxError(const std::string& text) {
    jsonfile::ParseStop stop = jsonfile::findParseStop(text);
    // The library's message without the token it read, which may be the whole rest of the file.
    std::string what = std::move(stop.reason);
    if (auto last = what.find("; last read: '"); last != std::string::npos) {
        auto end = what.find("'; ", last + 14);
        what.erase(last, end == std::string::npos ? std::string::npos : end + 1 - last);
    }
    if (auto token = what.find(" parsing '"); token != std::string::npos && stop.id == 406) what.erase(token);
    std::size_t at = std::min(stop.position, text.size());
    std::size_t from = at > kExcerpt / 2 ? at - kExcerpt / 2 : 0;
    return fmt::format("not valid JSON at {} (byte {}): {}; near {}",
                       stop.pointer.empty() ? std::string("the top") : shorten(std::move(stop.pointer)), at,
                       shorten(std::move(what)), excerpt(std::string_view(text).substr(from, kExcerpt)));
}

// The entries of a file's text; where and why they cannot be read when they cannot.
std::optional<std::string> parseText(const std::string& text, Preferences::Entries& out) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception&) {
        return describeSyntaxError(text);
    }
    return parseDocument(doc, out);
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

void reach(Preferences::SaveStep step) {
    if (const auto& hook = Preferences::faults().atSaveStep) hook(step);
}

fs::path backupOf(const fs::path& file) {
    fs::path p = file;
    p += ".backup";
    return p;
}

// A fresh file beside `target` named as a save's temporary, opened for writing; a name of our
// own (process id and a counter) so two running games cannot write into one, and O_EXCL makes
// sure an existing file is never truncated.
int createTemporary(const fs::path& target, fs::path& temp) {
    static std::atomic<unsigned> counter = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target;
        temp += fmt::format("{}{}-{}", kTempMarker, static_cast<long>(::getpid()), counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// Keeps the good file at `target` as its backup: a hard link (or, where there are none, a copy)
// under a temporary name, renamed over the old backup, so the backup too is whole at any moment.
std::optional<std::string> keepBackup(const fs::path& target) {
    fs::path temp;
    int fd = createTemporary(target, temp);
    if (fd < 0) return fmt::format("cannot create {}: {}", temp.string(), errnoText(errno));
    ::close(fd);
    ::unlink(temp.c_str());
    std::error_code ec;
    fs::create_hard_link(target, temp, ec);
    if (ec) {
        ec.clear();
        fs::copy_file(target, temp, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) {
        fs::remove(temp, ec);
        return std::nullopt;  // the old file is simply not kept: the save itself goes on
    }
    reach(Preferences::SaveStep::LinkedBackup);
    fs::path backup = backupOf(target);
    if (::rename(temp.c_str(), backup.c_str()) != 0) {
        std::string why = fmt::format("cannot rename {} to {}: {}", temp.string(), backup.string(), errnoText(errno));
        ::unlink(temp.c_str());
        return why;
    }
    reach(Preferences::SaveStep::ReplacedBackup);
    return std::nullopt;
}

// Writes `text` to a fresh file beside `target`, makes it durable, keeps the file it replaces
// as the backup when that one is good, then renames the new one over the target: readers (and a
// crash) see the old file or the new one, never a partial one.
std::optional<std::string> writeAtomically(const fs::path& target, const std::string& text, bool keepOld) {
    fs::path folder = target.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fmt::format("cannot create the folder {}: {}", folder.string(), ec.message());
    }

    fs::path temp;
    int fd = createTemporary(target, temp);
    if (fd < 0) return fmt::format("cannot create {}: {}", temp.string(), errnoText(errno));
    reach(Preferences::SaveStep::CreatedTemporary);

    auto fail = [&](std::string_view step) {
        std::string why = fmt::format("cannot {} {}: {}", step, temp.string(), errnoText(errno));
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return why;
    };
    bool halfReached = false;
    for (std::size_t done = 0; done < text.size();) {
        // Half first, so that a crash in the middle of the write can be tried.
        std::size_t chunk = halfReached ? text.size() - done : std::max<std::size_t>(1, text.size() / 2) - done;
        ssize_t n = ::write(fd, text.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("write");
        done += static_cast<std::size_t>(n);
        if (!halfReached && done >= text.size() / 2) {
            halfReached = true;
            reach(Preferences::SaveStep::WroteHalf);
        }
    }
    reach(Preferences::SaveStep::Wrote);
    if (::fsync(fd) != 0) return fail("flush");
    reach(Preferences::SaveStep::Synced);
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("close");
    reach(Preferences::SaveStep::Closed);
    if (keepOld) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(target, ec)))
            if (auto error = keepBackup(target)) {
                ::unlink(temp.c_str());
                return error;
            }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string why = fmt::format("cannot rename {} over it: {}", temp.string(), errnoText(errno));
        ::unlink(temp.c_str());
        return why;
    }
    reach(Preferences::SaveStep::Renamed);
    // The rename itself must reach the disk too; failing here only loses durability, not data.
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    reach(Preferences::SaveStep::Done);
    return std::nullopt;
}

std::optional<std::string> writeEntries(const fs::path& target, const Preferences::Entries& entries, bool keepOld) {
    try {
        return writeAtomically(target, serialize(entries), keepOld);
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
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

// The writer thread: one snapshot at a time, written in full before the next is taken.
struct Preferences::Writer {
    struct Job {
        fs::path file;
        std::shared_ptr<const Entries> entries;
        std::uint64_t version;
        bool keepOld;
    };
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> job;
    std::optional<WriteResult> result;
    bool stop = false;
    std::thread thread;

    Writer() : thread([this] { run(); }) {}
    ~Writer() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    }
    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return job.has_value() || stop; });
            // Stopping only once nothing is left to write: the last snapshot is never dropped.
            if (!job) return;
            Job j = std::move(*job);
            job.reset();
            lock.unlock();
            WriteResult r{j.version, writeEntries(j.file, *j.entries, j.keepOld)};
            j.entries.reset();  // the entries are the store's again before it hears of the result
            lock.lock();
            result = std::move(r);
            changed.notify_all();
        }
    }
};

Preferences::Faults& Preferences::faults() {
    static Faults f;
    return f;
}

Preferences::Preferences() : values_(std::make_shared<Entries>()) {}

Preferences::Preferences(fs::path file) : file_(std::move(file)), values_(std::make_shared<Entries>()) {
    if (!file_.empty()) load();
}

Preferences::~Preferences() {
    if (writer_) collect(true);
}

Preferences::Preferences(Preferences&& other) noexcept { *this = std::move(other); }

Preferences& Preferences::operator=(Preferences&& other) noexcept {
    if (this == &other) return *this;
    if (writer_) collect(true);
    other.collect(true);
    file_ = std::move(other.file_);
    values_ = std::move(other.values_);
    other.values_ = std::make_shared<Entries>();
    changes_ = std::move(other.changes_);
    version_ = other.version_;
    savedVersion_ = other.savedVersion_;
    failedVersion_ = other.failedVersion_;
    writable_ = other.writable_;
    fileGood_ = other.fileGood_;
    writing_ = false;
    writer_ = std::move(other.writer_);
    return *this;
}

void Preferences::removeStaleTemporaries() const {
    // A save killed part way leaves its temporary behind; one whose process is gone is waste.
    const std::string prefix = file_.filename().string() + std::string(kTempMarker);
    std::error_code ec;
    fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

std::optional<std::string> Preferences::loadFile(const fs::path& path, Entries& out, int* openErrno) const {
    std::string text;
    int injected = faults().openError ? faults().openError(path) : 0;
    if (injected != 0) {
        if (openErrno) *openErrno = injected;
        return fmt::format("cannot open it: {}", errnoText(injected));
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (openErrno) *openErrno = errno;
        return fmt::format("cannot open it: {}", errnoText(errno));
    }
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    int error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (error != 0) return fmt::format("cannot read it: {}", errnoText(error));
    return parseText(text, out);
}

void Preferences::load() {
    removeStaleTemporaries();
    std::error_code ec;
    fs::file_status status = fs::status(file_, ec);
    if (status.type() == fs::file_type::not_found) return;

    std::string reason;
    int openErrno = 0;
    if (ec) {
        reason = fmt::format("cannot examine it: {}", ec.message());
        openErrno = ec.value();
    } else if (status.type() != fs::file_type::regular) {
        reason = "it is not a regular file";
    } else {
        Entries loaded;
        auto error = loadFile(file_, loaded, &openErrno);
        if (!error) {
            *values_ = std::move(loaded);
            fileGood_ = true;
            return;
        }
        reason = *error;
    }

    // A file we may not open is the player's all the same: it stays where it is, untouched.
    const bool denied = openErrno == EACCES || openErrno == EPERM;
    std::string where;
    if (denied || !moveAside(where)) writable_ = false;

    const fs::path backup = backupOf(file_);
    std::string then = "starting with defaults";
    std::string backupTrouble;
    std::error_code backupError;
    if (fs::exists(fs::symlink_status(backup, backupError))) {
        Entries fromBackup;
        if (auto error = loadFile(backup, fromBackup, nullptr)) {
            backupTrouble = fmt::format(" (the backup {} could not be loaded either: {})", backup.string(), *error);
        } else {
            *values_ = std::move(fromBackup);
            then = fmt::format("starting with the values of the backup {}", backup.string());
            // Writes the main file back from them at the next save.
            if (writable_) version_ = 1;
        }
    }

    if (denied)
        Log::error("preferences: {} could not be loaded ({}); left it in place and {}{}; changes stay in memory and are "
                   "not saved",
                   file_.string(), reason, then, backupTrouble);
    else if (writable_)
        Log::warn("preferences: {} could not be loaded ({}); moved it aside to {} and {}{}", file_.string(), reason, where,
                  then, backupTrouble);
    else
        Log::error("preferences: {} could not be loaded ({}) nor moved aside ({}); {}{}; changes stay in memory and the "
                   "file is left as it is",
                   file_.string(), reason, where, then, backupTrouble);
}

bool Preferences::moveAside(std::string& where) {
    where = fmt::format("the names {}.unreadable to .unreadable-{} are all taken", file_.filename().string(),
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
                where = ec.message();
                return false;
            }
        }
        where = aside.string();
        return true;
    }
    return false;
}

const Preferences::Value* Preferences::find(std::string_view key) const {
    if (!changes_.empty()) {
        auto c = changes_.find(key);
        if (c != changes_.end()) return c->second ? &*c->second : nullptr;
    }
    auto it = values_->find(key);
    return it == values_->end() ? nullptr : &it->second;
}

bool Preferences::hasKey(std::string_view key) const { return find(key) != nullptr; }

int Preferences::getInt(std::string_view key, int fallback) const {
    const Value* v = find(key);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

float Preferences::getFloat(std::string_view key, float fallback) const {
    const Value* v = find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : fallback;
}

std::string Preferences::getString(std::string_view key, std::string fallback) const {
    const Value* v = find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::move(fallback);
}

namespace {
// `key` set to `value` in `entries`, or removed when the value is a deletion.
void fold(Preferences::Entries& entries, std::string_view key, std::optional<Preferences::Value> value) {
    auto it = entries.find(key);
    if (!value) {
        if (it != entries.end()) entries.erase(it);
    } else if (it != entries.end()) {
        it->second = std::move(*value);
    } else {
        entries.emplace(std::string(key), std::move(*value));
    }
}
}  // namespace

void Preferences::change(std::string_view key, Change value) {
    if (writing_) {
        // The writer is reading the entries: keep the change aside until it is done.
        auto it = changes_.find(key);
        if (it != changes_.end()) it->second = std::move(value);
        else changes_.emplace(std::string(key), std::move(value));
    } else {
        settle();
        fold(*values_, key, std::move(value));
    }
    ++version_;
}

template <class T> void Preferences::set(std::string_view key, T value) {
    if (!validUtf8(key)) {
        Log::error("preferences: refused a key that is not valid UTF-8");
        return;
    }
    if (const Value* old = find(key)) {
        if (const T* same = std::get_if<T>(old)) {
            bool equal;
            if constexpr (std::is_same_v<T, float>) equal = std::bit_cast<std::uint32_t>(*same) == std::bit_cast<std::uint32_t>(value);
            else equal = *same == value;
            if (equal) return;
        }
    }
    change(key, Value(std::move(value)));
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
    if (!find(key)) return;
    change(key, std::nullopt);
}

void Preferences::deleteAll() {
    if (!writing_) settle();
    if (changes_.empty() && values_->empty()) return;
    // A fresh map: the writer may still hold the old one.
    values_ = std::make_shared<Entries>();
    changes_.clear();
    ++version_;
}

void Preferences::applyResult(const WriteResult& result) const {
    if (result.error) {
        Log::error("preferences: could not save {}: {}", file_.string(), *result.error);
        failedVersion_ = result.version;
        return;
    }
    savedVersion_ = std::max(savedVersion_, result.version);
    fileGood_ = true;
    failedVersion_.reset();
}

bool Preferences::collect(bool wait) const {
    if (!writing_ || !writer_) return true;
    std::optional<WriteResult> r;
    {
        std::unique_lock lock(writer_->mutex);
        if (wait) writer_->changed.wait(lock, [&] { return writer_->result.has_value(); });
        r = std::move(writer_->result);
        writer_->result.reset();
    }
    if (!r) return true;
    writing_ = false;
    applyResult(*r);
    return !r->error;
}

void Preferences::settle() const {
    if (changes_.empty()) return;
    collect(true);
    for (auto& [key, value] : changes_) fold(*values_, key, std::move(value));
    changes_.clear();
}

const Preferences::Entries& Preferences::entries() const {
    settle();
    return *values_;
}

bool Preferences::flush() { return collect(true); }

bool Preferences::saveIfDirty() {
    if (!dirty()) return true;
    // A read-only store already said at load that changes stay in memory.
    if (failedVersion_ == version_ || !writable_) return false;
    return save();
}

bool Preferences::save() {
    collect(true);
    if (file_.empty()) {
        savedVersion_ = version_;
        return true;
    }
    settle();
    WriteResult r{version_, std::nullopt};
    if (!writable_) r.error = "the file could not be loaded nor moved aside, so it is not written over";
    else r.error = writeEntries(file_, *values_, fileGood_);
    applyResult(r);
    return !r.error;
}

void Preferences::saveInBackground() {
    collect(false);
    if (writing_ || !dirty()) return;
    if (file_.empty()) {
        savedVersion_ = version_;
        return;
    }
    if (failedVersion_ == version_ || !writable_) return;
    settle();
    if (!writer_) writer_ = std::make_unique<Writer>();
    {
        std::lock_guard lock(writer_->mutex);
        writer_->job = Writer::Job{file_, values_, version_, fileGood_};
    }
    writing_ = true;
    writer_->changed.notify_all();
}

json Preferences::toJson() const {
    json out = json::object();
    for (const auto& entry : entries()) std::visit([&](const auto& v) { out[entry.first] = v; }, entry.second);
    return out;
}

}  // namespace rl

#pragma once
// The preferences store: ints, floats and strings by key, kept in one JSON file that survives
// between runs (settings, unlocked levels, best scores). Keys are any UTF-8 text.
//
// The file is never silently lost: one that cannot be read or is not in our format is moved
// aside (kept byte for byte, with a warning) and the store starts empty; if even that fails the
// store keeps changes in memory only and never writes over the file. Saves are atomic, so a
// crash or power cut leaves either the old file or the new one, never a mix.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace rl {

class Preferences {
public:
    using Value = std::variant<std::int32_t, float, std::string>;
    using Entries = std::map<std::string, Value, std::less<>>;

    // $XDG_DATA_HOME/ridgeline/preferences.json, or ~/.local/share/ridgeline/preferences.json
    // when that is unset (or not absolute, which the XDG rules say to ignore).
    static std::filesystem::path defaultPath();

    // A store in memory only (tests, tools): saving it succeeds and writes nothing.
    Preferences();
    // A store kept in `file`, loaded from it when it exists. Missing folders are created on save.
    explicit Preferences(std::filesystem::path file);

    Preferences(Preferences&&) noexcept = default;
    Preferences& operator=(Preferences&&) noexcept = default;
    // Two stores writing one file would overwrite each other's changes.
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    bool hasKey(std::string_view key) const;
    // A missing key, or one holding another type, reads as `fallback`.
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    std::string getString(std::string_view key, std::string fallback = {}) const;

    // Setting replaces whatever the key held, whatever its type. Setting a value the key already
    // has changes nothing (floats compare bit for bit, so -0 differs from 0 and NaN equals
    // itself). Keys and strings must be valid UTF-8; anything else is refused with an error.
    // Any float round-trips exactly, infinities and NaN included.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string value);
    void deleteKey(std::string_view key);
    void deleteAll();

    // Writes the file if anything changed since the last write. After a failed write it waits
    // for the next change before trying again, so a full disk costs one error per change rather
    // than one per frame; call save() to retry at once. True when nothing needed writing or the
    // write succeeded.
    bool saveIfDirty();
    // Writes the file now. On failure logs one error, returns false and keeps every value in
    // memory, still dirty.
    bool save();

    // Empty for a store in memory.
    const std::filesystem::path& file() const { return file_; }
    // Something changed that is not in the file yet.
    bool dirty() const { return dirty_; }
    // False only when the file could neither be loaded nor moved aside: changes then stay in
    // memory and saving fails.
    bool writable() const { return writable_; }

    // Every entry, in key order (byte order of the UTF-8 keys).
    const Entries& entries() const { return values_; }
    // { key: value }: ints as JSON integers, floats as JSON numbers (NaN and infinities as
    // null, which JSON cannot express), strings as strings.
    nlohmann::json toJson() const;

private:
    template <class T> void set(std::string_view key, T value);
    void load();
    void moveAside(const std::string& reason);

    std::filesystem::path file_;
    Entries values_;
    bool dirty_ = false;
    bool writable_ = true;
    // Set by a failed save; cleared by the next change, which earns saveIfDirty() another try.
    bool saveFailed_ = false;
};

}  // namespace rl

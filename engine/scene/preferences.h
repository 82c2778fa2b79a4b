#pragma once
// The preferences store: ints, floats and strings by key, kept in one JSON file that survives
// between runs (settings, unlocked levels, best scores). Keys are any UTF-8 text.
//
// The file is never silently lost. A save that replaces a good file (one that loaded or was
// saved fine) first keeps it as "<file>.backup". A file that is corrupt or not in our format is
// moved aside (kept byte for byte as "<file>.unreadable", with one warning naming the place in
// it) and the store starts from the backup when that loads, else empty; if even moving it aside
// fails the store keeps changes in memory only and never writes over the file. A file that may
// not be opened (permission) is left where it is, read from its backup if possible, and never
// written: the load says so once. Saves are atomic, so a crash or power cut leaves either the old
// file or the new one, never a mix; the temporary files of a save that was killed are removed
// at the next start.
//
// The engine saves at the end of each frame without waiting for the disk: saveInBackground()
// hands the current entries to a writer thread as a snapshot that costs no copy (changes made
// while a write is in flight are kept aside and folded in afterwards), and the next snapshot
// waits for that write to end, so the latest values win and a write is never cut short.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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

    // Waits for a write in flight (the last snapshot handed over reaches the file).
    ~Preferences();
    Preferences(Preferences&&) noexcept;
    Preferences& operator=(Preferences&&) noexcept;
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
    // Writes the file now (after any write in flight). On failure logs one error, returns false
    // and keeps every value in memory, still dirty.
    bool save();
    // What saveIfDirty() does, but the file is written by a writer thread and this returns at
    // once: the frame's way to save. A change made while a write is in flight is handed over by
    // a later call, once that write is done. A failure is logged by a later call (or flush()).
    void saveInBackground();
    // Waits until a write handed over is done; false when it failed (logged here).
    bool flush();

    // Empty for a store in memory.
    const std::filesystem::path& file() const { return file_; }
    // Something changed that is not in the file yet.
    bool dirty() const { return version_ != savedVersion_; }
    // False only when the file could neither be loaded nor moved aside: changes then stay in
    // memory and saving fails.
    bool writable() const { return writable_; }

    // Every entry, in key order (byte order of the UTF-8 keys). Waits for a write in flight when
    // changes made meanwhile are still kept aside.
    const Entries& entries() const;
    // { key: value }: ints as JSON integers, floats as JSON numbers (NaN and infinities as
    // null, which JSON cannot express), strings as strings.
    nlohmann::json toJson() const;

    // The moments of a save, in order, for tests that stop a save part way (a crash).
    enum class SaveStep { CreatedTemporary, WroteHalf, Wrote, Synced, Closed, LinkedBackup, ReplacedBackup, Renamed, Done };
    // Test hooks, set before any store is made: `atSaveStep` runs at each step of every save
    // (on the thread that writes); `openError`, given a path the load is about to read, returns
    // an errno to fail the open with (0: open it).
    struct Faults {
        std::function<void(SaveStep)> atSaveStep;
        std::function<int(const std::filesystem::path&)> openError;
    };
    static Faults& faults();

private:
    struct Writer;
    struct WriteResult {
        std::uint64_t version = 0;
        std::optional<std::string> error;
    };
    using Change = std::optional<Value>;  // nullopt: deleted

    template <class T> void set(std::string_view key, T value);
    const Value* find(std::string_view key) const;
    void change(std::string_view key, Change value);
    void load();
    // Moves the main file aside; false when it cannot, which leaves the store unwritable.
    bool moveAside(std::string& where);
    std::optional<std::string> loadFile(const std::filesystem::path& path, Entries& out, int* openErrno) const;
    void removeStaleTemporaries() const;
    // Folds the changes kept aside into the entries; waits for a write in flight first.
    void settle() const;
    // Collects the result of a finished write; with `wait`, waits for one in flight.
    bool collect(bool wait) const;
    void applyResult(const WriteResult& result) const;

    std::filesystem::path file_;
    // The entries, shared with the writer while it writes them (then left untouched), and the
    // changes made since, which a read looks at first. Mutable: a read may fold them in.
    mutable std::shared_ptr<Entries> values_;
    mutable std::map<std::string, Change, std::less<>> changes_;
    // Every change counts one; dirty means the file holds an older count.
    std::uint64_t version_ = 0;
    mutable std::uint64_t savedVersion_ = 0;
    // A failed save waits for the next change before saveIfDirty() tries again.
    mutable std::optional<std::uint64_t> failedVersion_;
    bool writable_ = true;
    // The file on disk loaded or was written fine, so replacing it keeps it as the backup.
    mutable bool fileGood_ = false;
    mutable bool writing_ = false;
    mutable std::unique_ptr<Writer> writer_;
};

}  // namespace rl

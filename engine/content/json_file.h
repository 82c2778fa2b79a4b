#pragma once
// What the engine's JSON readers share (scene files, prefabs, the content's catalogues in
// engine/content/catalogue.h): reading a file, naming a value's type, and the place of a fault —
// "file: /json/pointer: reason", the pointer escaped so keys with '/' or '~' stay unambiguous.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/errors.h"

namespace rl::jsonfile {

// The whole file, parsed; a file that cannot be read or parsed throws LoadError "file:
// /json/pointer: reason" whatever the library refuses (a syntax error also gives its line
// and column; a number such as 1e400, which the library refuses as out of range, its place).
nlohmann::json read(const std::filesystem::path& file);
std::string readText(const std::filesystem::path& file);
nlohmann::json parse(const std::string& text, const std::filesystem::path& file);
// The line for a parse of `text` that failed with `e`: "origin: /json/pointer: reason", the
// place found by parsing again (so a good file costs one parse); a syntax error's place is
// the line and column the library gives ("origin: parse error at line 4, column 18: ...").
std::string parseFault(const std::string& text, std::string_view origin, const nlohmann::json::exception& e);
// Where a parse of `text` stops, found by parsing it again while following the JSON pointer of
// the value being read: the library names a byte, not the member. `failed` is false when the
// text parses; `pointer` is empty at the top of the document.
struct ParseStop {
    bool failed = false;
    std::string pointer;
    std::size_t position = 0;
    int id = 0;          // the library's exception id (101 syntax, 406 number out of range, ...)
    std::string reason;  // libraryReason() of the library's exception
};
ParseStop findParseStop(const std::string& text);
// The library's message without its "[json.exception.type_error.302] " prefix.
std::string libraryReason(const nlohmann::json::exception& e);
// A key as a JSON pointer writes it: "~" as "~0", "/" as "~1".
std::string escapeKey(std::string_view key);

// Runs `read` on values of a parsed file; a fault the library throws there (type_error,
// out_of_range, ...) becomes LoadError at `place` ("file: /json/pointer"), like any other.
template <class F> decltype(auto) atPlace(std::string_view place, F&& read) {
    try {
        return read();
    } catch (const nlohmann::json::exception& e) {
        throw LoadError(fmt::format("{}: {}", place, libraryReason(e)));
    }
}

// "a number", "a list", ... for error lines.
std::string typeName(const nlohmann::json& v);

// "content/sounds.json" for a file in the default folder: short enough for an error line.
std::string shortName(const std::filesystem::path& file);

struct Place {
    const std::filesystem::path* file;
    std::string pointer;
    Place operator/(std::string_view key) const;
    Place operator/(std::size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }
    std::string str() const { return fmt::format("{}: {}", file->string(), pointer.empty() ? "/" : pointer); }
    [[noreturn]] void fail(std::string_view reason) const { throw LoadError(fmt::format("{}: {}", str(), reason)); }
};

// The entries of a catalogue file: `doc` must be an object holding just `section`, an object
// of entries by name. `what` names the catalogue in faults ("sound" for "a sound catalogue").
// Throws LoadError.
const nlohmann::json& catalogueSection(const nlohmann::json& doc, const Place& top, const char* what, const char* section);

// One catalogue of type T per content folder, read from `dir / fileName` on first use and kept
// for the process (references handed out stay valid). The loader thread and the main thread
// may ask at once; a folder is read once, under the lock, and a faulty file is not kept.
std::string folderKey(const std::filesystem::path& dir);
template <class T> const T& cachedPerFolder(const std::filesystem::path& dir, const char* fileName) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const T>, std::less<>> cache;
    const std::string key = folderKey(dir);
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    auto made = std::make_unique<const T>(dir / fileName);
    return *cache.emplace(key, std::move(made)).first->second;
}

}  // namespace rl::jsonfile

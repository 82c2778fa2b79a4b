#pragma once
// What the content's catalogues share (sounds, animation clips, materials, sprites): one JSON
// file in the content folder whose one section is an object of entries by name,
//
//   {"clips": {"jump": {...}, "land": {...}}}
//
// read whole when the catalogue is made. A folder without the file has an empty catalogue
// (or just the catalogue's built-in entries); a faulty file throws LoadError ("file:
// /json/pointer: reason") and gives no catalogue. Entries never change once read, and each
// folder's catalogue is kept for the process, so references to its entries stay valid.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/content/json_file.h"

namespace rl {

// What one catalogue's file is, for the shared reader and its messages.
struct CatalogueKind {
    const char* fileName;   // in the content folder: "sounds.json"
    const char* section;    // the file's one key, holding the entries: "clips"
    const char* noun;       // what it offers: "a sound catalogue ...", "no sound \"x\" in content/sounds.json"
    const char* entryNoun;  // what one entry is: "a clip needs a name"
};

// The reader and lookups every catalogue has. `Self` is the catalogue, with a public
// `static constexpr CatalogueKind kKind`; an `Entry` has a `name`. A catalogue offers the
// lookups it wants under its own names and types.
template <class Self, class Entry> class Catalogue {
public:
    // The catalogue of a content folder (read on first use, then kept). Throws LoadError.
    static const Self& forFolder(const std::filesystem::path& contentDir) {
        return jsonfile::cachedPerFolder<Self>(contentDir, Self::kKind.fileName);
    }

    const std::filesystem::path& file() const { return file_; }

protected:
    // Reads one entry: its name (never empty), what the file gives for it and its place.
    // Throws LoadError.
    using ReadEntry = Entry (*)(const std::string& name, const nlohmann::json& given, const jsonfile::Place& at);

    // Reads `file` now; a missing file gives just `builtIn`. An entry of the file named like a
    // built-in one takes its place. Throws LoadError.
    Catalogue(std::filesystem::path file, ReadEntry read, std::vector<Entry> builtIn = {});

    // The entry of that name, or null.
    const Entry* entry(std::string_view name) const;
    // As entry, with `why` filled when there is none: no sound "x" in content/sounds.json.
    const Entry* entry(std::string_view name, std::string& why) const;
    // The built-in entries first, in their own order, then the file's, sorted by name.
    const std::vector<Entry>& entries() const { return entries_; }
    // Every name, in the order of entries().
    std::vector<std::string> names() const;
    std::size_t size() const { return entries_.size(); }

private:
    std::filesystem::path file_;
    std::string shownName_;  // "content/sounds.json": the folder's own name and the file
    std::vector<Entry> entries_;
    // How many entries are built in: they come first; the file's own follow, sorted by name.
    std::ptrdiff_t builtIn_ = 0;
};

template <class Self, class Entry>
Catalogue<Self, Entry>::Catalogue(std::filesystem::path file, ReadEntry read, std::vector<Entry> builtIn)
    : file_(std::move(file)),
      shownName_(jsonfile::shortName(file_)),
      entries_(std::move(builtIn)),
      builtIn_(std::ssize(entries_)) {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    const nlohmann::json doc = jsonfile::read(file_);
    const CatalogueKind& kind = Self::kKind;
    const jsonfile::Place top{&file_, ""};
    const nlohmann::json& section = jsonfile::catalogueSection(doc, top, kind.noun, kind.section);
    for (auto it = section.begin(); it != section.end(); ++it) {
        const jsonfile::Place at = top / kind.section / it.key();
        if (it.key().empty()) at.fail(fmt::format("a {} needs a name", kind.entryNoun));
        Entry made = jsonfile::atPlace(at.str(), [&] { return read(it.key(), it.value(), at); });
        const auto builtInEnd = entries_.begin() + builtIn_;
        auto same = std::find_if(entries_.begin(), builtInEnd, [&](const Entry& e) { return e.name == made.name; });
        if (same != builtInEnd) *same = std::move(made);
        else entries_.push_back(std::move(made));
    }
    std::sort(entries_.begin() + builtIn_, entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

template <class Self, class Entry> const Entry* Catalogue<Self, Entry>::entry(std::string_view name) const {
    const auto own = entries_.begin() + builtIn_;
    for (auto it = entries_.begin(); it != own; ++it)
        if (it->name == name) return &*it;
    auto it = std::lower_bound(own, entries_.end(), name, [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
}

template <class Self, class Entry> const Entry* Catalogue<Self, Entry>::entry(std::string_view name, std::string& why) const {
    const Entry* found = entry(name);
    if (!found) why = fmt::format("no {} \"{}\" in {}", Self::kKind.noun, name, shownName_);
    return found;
}

template <class Self, class Entry> std::vector<std::string> Catalogue<Self, Entry>::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

}  // namespace rl

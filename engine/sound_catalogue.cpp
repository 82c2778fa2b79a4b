/*
 * Turns a content folder's sounds.json into a list of clips sorted by name, and answers lookups
 * against it. The constructor does the heavy work: it checks each clip's keys, has synthesiseSound
 * make the samples and sorts the entries last. Lookups then share one binary search that relies on
 * that order. A bad entry stops construction with an error placed at the offending key, while
 * asking for an unknown name is an ordinary miss that gives null.
 */
#include "engine/sound_catalogue.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/audio.h"
#include "engine/json_file.h"
#include "engine/scene_file.h"
#include "engine/sound_synth.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

}  // namespace

SoundCatalogue::SoundCatalogue(std::filesystem::path file) : file_(std::move(file)), shownName_(jsonfile::shortName(file_)) {
    std::error_code ec;
    // No file means an empty catalogue rather than an error, so later lookups just find nothing.
    // With the error_code overload a failed check does not throw and counts as no file too.
    if (!std::filesystem::exists(file_, ec)) return;
    const json doc = jsonfile::read(file_);

    const Place top{&file_, ""};
    const json* clips = &jsonfile::catalogueSection(doc, top, "sound", "clips");

    for (auto it = clips->begin(); it != clips->end(); ++it) {
        const Place at = top / "clips" / it.key();
        if (it.key().empty()) at.fail("a clip needs a name");
        const json& given = it.value();
        if (!given.is_object()) at.fail(fmt::format("expected an object such as {{\"seconds\": 0.5}}, got {}", typeName(given)));
        auto clip = std::make_shared<AudioClip>();
        clip->name = it.key();
        Entry entry{it.key(), nullptr, nullptr};
        bool hasSeconds = false;
        for (auto field = given.begin(); field != given.end(); ++field) {
            const json& v = field.value();
            const Place fat = at / field.key();
            if (field.key() == "seconds") {
                // The type test comes first because get<double> throws on a string, and that error
                // would not carry the place.
                if (!v.is_number() || !(v.get<double>() > 0) || !std::isfinite(v.get<double>()))
                    fat.fail(fmt::format("expected a length in seconds above 0, got {}", v.is_number() ? v.dump() : typeName(v)));
                clip->length = v.get<float>();
                hasSeconds = true;
            } else if (field.key() == "frequency") {
                if (!v.is_number_integer() || v.get<long long>() < 1000 || v.get<long long>() > 384000)
                    fat.fail(fmt::format("expected samples per second, a whole number from 1000 to 384000, got {}",
                                         v.is_number() ? v.dump() : typeName(v)));
                clip->frequency = v.get<int>();
            } else if (field.key() == "recipe") {
                if (!v.is_object()) fat.fail(fmt::format("a recipe must be an object, got {}", typeName(v)));
                // Only stored here: json iterates its keys in sorted order, so "recipe" comes
                // before "seconds" and the clip's length is not known yet.
                entry.recipe = v;
            } else {
                fat.fail(fmt::format("unknown key \"{}\" (a clip has \"seconds\", \"frequency\" and \"recipe\")", field.key()));
            }
        }
        if (!hasSeconds) at.fail("a clip needs \"seconds\", its length");
        // Samples are made once, here: the catalogue is kept for the process.
        if (!entry.recipe.is_null()) {
            try {
                clip->samples = synthesiseSound(entry.recipe, clip->length, clip->frequency);
            } catch (const RecipeError& e) {
                // The synthesiser knows only the place within the recipe, so its path is added to
                // the clip's: a bad "gain" in a clip "door" is reported at clips, door, recipe,
                // gain.
                Place place = at / "recipe";
                for (const std::string& key : e.path()) place = place / key;
                place.fail(e.what());
            }
        }
        entry.clip = std::move(clip);
        entries_.push_back(std::move(entry));
    }
    // entry() halves its way through this list, so the order here must use the same comparison of
    // names as its lower_bound.
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
}

// lower_bound gives the first name not less than the one asked for, so the equality test tells a
// hit from a neighbour: with "door" and "step" held, "gun" lands on "step" and returns null. The
// pointer leads into entries_.
const SoundCatalogue::Entry* SoundCatalogue::entry(std::string_view name) const {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), name, [](const Entry& e, std::string_view n) { return e.name < n; });
    return it != entries_.end() && it->name == name ? &*it : nullptr;
}

AudioClipRef SoundCatalogue::find(std::string_view name) const {
    const Entry* e = entry(name);
    return e ? e->clip : nullptr;
}

// `why` is written on a miss only; after a hit it still holds whatever the caller had in it.
AudioClipRef SoundCatalogue::find(std::string_view name, std::string& why) const {
    AudioClipRef clip = find(name);
    if (!clip) why = fmt::format("no sound \"{}\" in {}", name, shownName_);
    return clip;
}

// Null stands for both an unknown name and a clip that has no recipe.
const nlohmann::json* SoundCatalogue::recipe(std::string_view name) const {
    const Entry* e = entry(name);
    return e && !e->recipe.is_null() ? &e->recipe : nullptr;
}

std::vector<std::string> SoundCatalogue::names() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.name);
    return out;
}

const SoundCatalogue& SoundCatalogue::forFolder(const std::filesystem::path& contentDir) {
    return jsonfile::cachedPerFolder<SoundCatalogue>(contentDir, "sounds.json");
}

const SoundCatalogue& sounds(const Content& content) { return SoundCatalogue::forFolder(content.dir()); }

AudioClipRef findClip(const Content& content, std::string_view name, std::string& why) {
    return sounds(content).find(name, why);
}

}  // namespace rl

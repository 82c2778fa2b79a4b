/*
 * Turns a mix file into a table from sound name to level, then copies a sound's entry onto its
 * clip. The constructor does all the parsing and checking, so lookups afterwards are plain map
 * searches that cannot meet a bad entry. Names are checked against the clip names of the sound
 * catalogue, which is read only when a mix file exists. The first fault found ends the load, and
 * no half-filled table is left behind.
 */
#include "engine/sound/mix.h"

#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/content/json_file.h"
#include "engine/sound/audio.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

std::set<std::string, std::less<>> soundNames(const std::filesystem::path& sounds) {
    std::set<std::string, std::less<>> names;
    std::error_code ec;
    // With an error code, exists() reports failure as false instead of throwing. The set is then
    // empty, so every sound the mix names is refused.
    if (!std::filesystem::exists(sounds, ec)) return names;
    // Only the names: the sound catalogue checks the rest of its own file.
    const json doc = jsonfile::read(sounds);
    if (doc.is_object() && doc.contains("clips") && doc["clips"].is_object())
        for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) names.insert(it.key());
    return names;
}

// The type test must come first, because get_ref on a value that is not a string throws the JSON
// library's own error, without the place in the file.
std::string soundName(const json& v, const Place& at, const std::set<std::string, std::less<>>& known, const std::filesystem::path& sounds) {
    if (!v.is_string()) at.fail(fmt::format("expected the name of a sound, got {}", typeName(v)));
    const std::string& name = v.get_ref<const std::string&>();
    if (!known.count(name)) at.fail(fmt::format("no sound \"{}\" in {}", name, jsonfile::shortName(sounds)));
    return name;
}

}  // namespace

float decibelsToGain(float db) { return std::pow(10.0f, db / 20.0f); }

MixTable::MixTable(const std::filesystem::path& file, const std::filesystem::path& sounds) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    const json doc = jsonfile::read(file);
    const Place top{&file, ""};
    if (!doc.is_object()) top.fail(fmt::format("a mix must be an object with \"groups\", got {}", typeName(doc)));
    const auto known = soundNames(sounds);
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const Place at = top / it.key();
        if (it.key() == "click") {
            click_ = soundName(it.value(), at, known, sounds);
        } else if (it.key() == "groups") {
            if (!it.value().is_object()) at.fail(fmt::format("expected an object of groups by name, got {}", typeName(it.value())));
            for (auto g = it.value().begin(); g != it.value().end(); ++g) {
                const Place gat = at / g.key();
                const json& group = g.value();
                if (!group.is_object()) gat.fail(fmt::format("expected an object such as {{\"db\": -12, \"sounds\": [...]}}, got {}", typeName(group)));
                MixLevel level;
                level.group = g.key();
                // Needed because a "db" of 0 gives gain 1, the same as the default, so the gain
                // alone can't show whether the key was there.
                bool hasDb = false;
                // Points into doc, which outlives the loop. The names are entered only after all
                // keys of the group are read, so each stored copy of the level is complete.
                const json* list = nullptr;
                for (auto f = group.begin(); f != group.end(); ++f) {
                    const Place fat = gat / f.key();
                    const json& v = f.value();
                    if (f.key() == "db") {
                        if (!v.is_number() || !(v.get<double>() >= -60 && v.get<double>() <= 0))
                            fat.fail(fmt::format("expected a level in dB from -60 to 0, got {}", v.is_number() ? v.dump() : typeName(v)));
                        level.gain = decibelsToGain(v.get<float>());
                        hasDb = true;
                    } else if (f.key() == "near") {
                        // Zero is refused because a stored near of 0 means the source's own
                        // distance; leaving the key out gives that.
                        if (!v.is_number() || !(v.get<double>() > 0 && v.get<double>() <= 1000))
                            fat.fail(fmt::format("expected a distance in metres above 0, got {}", v.is_number() ? v.dump() : typeName(v)));
                        level.near = v.get<float>();
                    } else if (f.key() == "sounds") {
                        if (!v.is_array()) fat.fail(fmt::format("expected a list of sound names, got {}", typeName(v)));
                        list = &v;
                    } else {
                        fat.fail(fmt::format("unknown key \"{}\" (a group has \"db\", \"near\" and \"sounds\")", f.key()));
                    }
                }
                if (!hasDb) gat.fail("a group needs \"db\", its level");
                if (!list) gat.fail("a group needs \"sounds\", the names of its sounds");
                for (std::size_t i = 0; i < list->size(); ++i) {
                    const std::string name = soundName((*list)[i], gat / "sounds" / i, known, sounds);
                    // emplace keeps an existing entry, so at2 then leads to the group that claimed
                    // the name first. A name listed twice in one group fails here too.
                    auto [at2, fresh] = levels_.emplace(name, level);
                    if (!fresh) (gat / "sounds" / i).fail(fmt::format("\"{}\" is already in the group \"{}\"", name, at2->second.group));
                }
            }
        } else {
            at.fail(fmt::format("unknown key \"{}\" (a mix has \"groups\" and \"click\")", it.key()));
        }
    }
}

// The map's transparent comparison lets find take the string_view without building a string.
MixLevel MixTable::level(std::string_view sound) const {
    auto it = levels_.find(sound);
    return it == levels_.end() ? MixLevel{} : it->second;
}

namespace {
// Supplies the second path from the first: a/mix.json is checked against a/sounds.json.
struct FolderMix : MixTable {
    explicit FolderMix(const std::filesystem::path& file) : MixTable(file, file.parent_path() / "sounds.json") {}
};
}  // namespace

const MixTable& MixTable::forFolder(const std::filesystem::path& dir) { return jsonfile::cachedPerFolder<FolderMix>(dir, "mix.json"); }

}  // namespace rl

namespace rl {

// Only the folder of soundsFile is used. Both fields are overwritten, so a clip in no group gets
// mix 1 and near 0. The clip's name must already be set, as it is the lookup key.
void applyMix(AudioClip& clip, const std::filesystem::path& soundsFile) {
    const MixLevel level = MixTable::forFolder(soundsFile.parent_path()).level(clip.name);
    clip.mix = level.gain;
    clip.near = level.near;
}

}  // namespace rl

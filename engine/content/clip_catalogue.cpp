/*
 * Turns the entries of clips.json into animation clips and answers lookups by name. The Catalogue
 * base reads the file, sorts and searches; it calls readClip for each entry, which works down
 * through readTrack and readKeys. Each level extends the Place it was given, so an error points at
 * the exact value at fault. findAnimationClip is the wider lookup: it sends names with a slash to
 * the model files and the rest to this catalogue.
 */
#include "engine/content/clip_catalogue.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/animation/clip_animation.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_file.h"
#include "engine/render/model.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

// Used in error texts: numbers appear as written out by the JSON library, other values as their
// type name only.
std::string shown(const json& v) { return v.is_number() ? v.dump() : typeName(v); }

// Also the test applied to each coordinate of a key. Checking the type before get<double> keeps a
// string from raising a JSON error that has no place attached.
bool finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// [[time, [x, y, z]], ...] with times in [0, length], rising.
template <class Value>
std::vector<std::pair<float, Value>> readKeys(const json& keys, const Place& at, float length, Value (*convert)(Vec3)) {
    // An empty list is refused as well as a wrong type, so a track that names "position" or
    // "rotation" has at least one key for it.
    if (!keys.is_array() || keys.empty())
        at.fail(fmt::format("expected a list of keys [time, [x, y, z]], got {}", keys.is_array() ? "an empty list" : typeName(keys)));
    std::vector<std::pair<float, Value>> out;
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const json& key = keys[i];
        const Place kat = at / i;
        // From here kat / 0 is the key's time and kat / 1 its value, so messages point at the half
        // that is wrong.
        if (!key.is_array() || key.size() != 2) kat.fail(fmt::format("expected a key [time, [x, y, z]], got {}", typeName(key)));
        const json& t = key[0];
        const json& v = key[1];
        if (!finite(t)) (kat / 0).fail(fmt::format("expected a time in seconds, got {}", shown(t)));
        const float time = t.get<float>();
        // Both ends are allowed: in a clip of length 2, keys at 0 and 2 pass and one at 2.5 fails.
        if (time < 0 || time > length)
            (kat / 0).fail(fmt::format("a key's time must lie within the clip, 0 to {}, got {}", length, t.dump()));
        // Compares with the key just stored. Equal times fail too, so neighbouring keys always
        // have a time span above 0 between them.
        if (!out.empty() && !(time > out.back().first))
            (kat / 0).fail(fmt::format("key times must rise: {} does not come after {}", t.dump(), out.back().first));
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), finite))
            (kat / 1).fail(fmt::format("expected three numbers [x, y, z], got {}", typeName(v)));
        // Runs only after all three numbers are known to be finite, so the converter never
        // receives a NaN or infinity from the file's own values.
        out.emplace_back(time, convert(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())));
    }
    return out;
}

// Needs the clip's length already read, since it passes it on to check key times. "position" and
// "rotation" may appear together or alone, and each has its own list of keys with its own times.
AnimationClip::Track readTrack(const json& entry, const Place& at, float length) {
    if (!entry.is_object())
        at.fail(fmt::format("expected a track such as {{\"path\": \"LegL\", \"rotation\": [...]}}, got {}", typeName(entry)));
    AnimationClip::Track track;
    const auto path = entry.find("path");
    if (path == entry.end()) at.fail("a track needs a \"path\", the transform it moves");
    // Checked before the loop, which can then skip "path" without looking at it again.
    if (!path->is_string()) (at / "path").fail(fmt::format("expected the path of a transform, got {}", typeName(*path)));
    track.path = path->get<std::string>();
    for (auto field = entry.begin(); field != entry.end(); ++field) {
        const Place fat = at / field.key();
        if (field.key() == "path") continue;
        if (field.key() == "position") track.positions = readKeys<Vec3>(field.value(), fat, length, [](Vec3 p) { return p; });
        else if (field.key() == "rotation")
            track.rotations = readKeys<Quat>(field.value(), fat, length, [](Vec3 e) { return fromEuler(e); });
        else fat.fail(fmt::format("unknown key \"{}\" (a track has \"path\", \"position\" and \"rotation\")", field.key()));
    }
    // Reached with both lists empty only when neither field was given, since an empty list fails
    // earlier.
    if (track.positions.empty() && track.rotations.empty()) at.fail("a track needs \"position\" or \"rotation\" keys");
    return track;
}

// Called by the Catalogue constructor, which has already refused an empty name, so the name is not
// checked here.
ClipEntry readClip(const std::string& name, const json& entry, const Place& at) {
    if (!entry.is_object()) at.fail(fmt::format("expected an object such as {{\"length\": 1, \"tracks\": [...]}}, got {}", typeName(entry)));
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // The length first: key times are checked against it.
    const auto length = entry.find("length");
    if (length == entry.end()) at.fail("a clip needs \"length\", in seconds");
    // The order matters: get<double> runs only once finite has confirmed a number. A length of 0
    // is refused along with negative ones.
    if (!finite(*length) || !(length->get<double>() > 0))
        (at / "length").fail(fmt::format("expected a length in seconds above 0, got {}", shown(*length)));
    clip->length = length->get<float>();
    for (auto field = entry.begin(); field != entry.end(); ++field) {
        const json& v = field.value();
        const Place fat = at / field.key();
        if (field.key() == "length") continue;
        if (field.key() == "wrap") {
            // A value of another type equals neither string and ends in the failure, which quotes
            // a wrong string but gives only the type of anything else.
            if (v == "once") clip->wrapMode = WrapMode::Once;
            else if (v == "loop") clip->wrapMode = WrapMode::Loop;
            else fat.fail(fmt::format("expected \"once\" or \"loop\", got {}", v.is_string() ? "\"" + v.get<std::string>() + "\"" : typeName(v)));
        } else if (field.key() == "tracks") {
            if (!v.is_array()) fat.fail(fmt::format("\"tracks\" must be a list of tracks, got {}", typeName(v)));
            // Starts empty for each clip, so the same path may be used again in other clips.
            std::set<std::string, std::less<>> paths;
            for (std::size_t i = 0; i < v.size(); ++i) {
                AnimationClip::Track track = readTrack(v[i], fat / i, clip->length);
                // Two tracks on one transform would blend against each other within the clip.
                if (!paths.insert(track.path).second)
                    (fat / i / "path").fail(fmt::format("\"{}\" already has a track in this clip", track.path));
                clip->tracks.push_back(std::move(track));
            }
        } else {
            fat.fail(fmt::format("unknown key \"{}\" (a clip has \"length\", \"wrap\" and \"tracks\")", field.key()));
        }
    }
    // The name is given twice: the entry's copy is what the base sorts and searches by, the clip
    // carries its own.
    return {name, std::move(clip)};
}

}  // namespace

// Passes no built-in entries, so a folder without the file gives an empty catalogue and every clip
// lies in the sorted part.
ClipCatalogue::ClipCatalogue(std::filesystem::path file) : Catalogue(std::move(file), readClip) {}

// Returns the clip handle rather than the entry, so callers never hold a pointer into the
// catalogue's list. An unknown name gives null.
AnimationClipRef ClipCatalogue::find(std::string_view name) const {
    const ClipEntry* e = entry(name);
    return e ? e->clip : nullptr;
}

AnimationClipRef ClipCatalogue::find(std::string_view name, std::string& why) const {
    // The base writes why only when nothing is found, so it has meaning only beside a null result.
    const ClipEntry* e = entry(name, why);
    return e ? e->clip : nullptr;
}

const ClipCatalogue& clipCatalogue(const Content& content) { return ClipCatalogue::forFolder(content.dir()); }

AnimationClipRef findAnimationClip(const Content& content, std::string_view name, std::string& why) {
    // "soldier/walk": a clip of a model's file.
    if (name.find('/') != std::string_view::npos) return findModelClip(content.dir(), name, why);
    return clipCatalogue(content).find(name, why);
}

}  // namespace rl

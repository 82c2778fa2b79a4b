/*
 * Loads a content folder's animation clips from clips.json and finds them by name. The constructor
 * reads the whole file: readClip handles an entry, readTrack each of its tracks and readKeys each
 * list of keys. A Place is passed down and extended at each level, so a failure names the exact
 * spot in the JSON. The clips are then sorted, which the binary search in find depends on. A
 * missing file simply gives an empty catalogue.
 */
#include "engine/clip_catalogue.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/clip_animation.h"
#include "engine/json_file.h"
#include "engine/scene_file.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

// For messages: a number is shown by value, anything else only by its type, which keeps a long
// string or nested object out of the text.
std::string shown(const json& v) { return v.is_number() ? v.dump() : typeName(v); }

// The type test comes first because get<double> throws its own error on a value that is not a
// number, and that error would lack the place in the file.
bool finite(const json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// [[time, [x, y, z]], ...] with times in [0, length], rising.
template <class Value>
std::vector<std::pair<float, Value>> readKeys(const json& keys, const Place& at, float length, Value (*convert)(Vec3)) {
    // The checks here rely on fail not returning: the code after each one uses the value as if it
    // had passed.
    if (!keys.is_array() || keys.empty())
        at.fail(fmt::format("expected a list of keys [time, [x, y, z]], got {}", keys.is_array() ? "an empty list" : typeName(keys)));
    std::vector<std::pair<float, Value>> out;
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const json& key = keys[i];
        const Place kat = at / i;
        if (!key.is_array() || key.size() != 2) kat.fail(fmt::format("expected a key [time, [x, y, z]], got {}", typeName(key)));
        const json& t = key[0];
        const json& v = key[1];
        if (!finite(t)) (kat / 0).fail(fmt::format("expected a time in seconds, got {}", shown(t)));
        const float time = t.get<float>();
        // Both sides are floats narrowed from the file's numbers, so a key written with the same
        // number as the clip's length compares equal and is accepted as the last moment.
        if (time < 0 || time > length)
            (kat / 0).fail(fmt::format("a key's time must lie within the clip, 0 to {}, got {}", length, t.dump()));
        // Strictly rising, so two keys never share a time: 0, 0.5, 0.5 fails at the third key. The
        // first key has nothing to be compared with and need not be at 0.
        if (!out.empty() && !(time > out.back().first))
            (kat / 0).fail(fmt::format("key times must rise: {} does not come after {}", t.dump(), out.back().first));
        if (!v.is_array() || v.size() != 3 || !std::all_of(v.begin(), v.end(), finite))
            (kat / 1).fail(fmt::format("expected three numbers [x, y, z], got {}", typeName(v)));
        // The converter decides what the three numbers mean: positions are kept as they are,
        // rotations go through fromEuler.
        out.emplace_back(time, convert(Vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>())));
    }
    return out;
}

// Takes the path first, then walks every field. An unknown key is an error rather than ignored, so
// a misspelled "rotation" is reported instead of leaving the transform still.
AnimationClip::Track readTrack(const json& entry, const Place& at, float length) {
    if (!entry.is_object())
        at.fail(fmt::format("expected a track such as {{\"path\": \"LegL\", \"rotation\": [...]}}, got {}", typeName(entry)));
    AnimationClip::Track track;
    const auto path = entry.find("path");
    if (path == entry.end()) at.fail("a track needs a \"path\", the transform it moves");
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
    // An empty key list has already failed in readKeys, so this catches a track that gives neither
    // field.
    if (track.positions.empty() && track.rotations.empty()) at.fail("a track needs \"position\" or \"rotation\" keys");
    return track;
}

// Builds one clip, or fails at the first fault found. Without "wrap" the clip keeps
// AnimationClip's default mode, and without "tracks" it has none.
std::shared_ptr<AnimationClip> readClip(const std::string& name, const json& entry, const Place& at) {
    if (name.empty()) at.fail("a clip needs a name");
    if (!entry.is_object()) at.fail(fmt::format("expected an object such as {{\"length\": 1, \"tracks\": [...]}}, got {}", typeName(entry)));
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    // The length first: key times are checked against it.
    const auto length = entry.find("length");
    if (length == entry.end()) at.fail("a clip needs \"length\", in seconds");
    // finite runs first, so get<double> is only reached for a number; 0 and negative lengths fail
    // here.
    if (!finite(*length) || !(length->get<double>() > 0))
        (at / "length").fail(fmt::format("expected a length in seconds above 0, got {}", shown(*length)));
    clip->length = length->get<float>();
    for (auto field = entry.begin(); field != entry.end(); ++field) {
        const json& v = field.value();
        const Place fat = at / field.key();
        if (field.key() == "length") continue;
        if (field.key() == "wrap") {
            // Comparing JSON with a string is simply false for other types, so a number or list
            // falls through to the failure below.
            if (v == "once") clip->wrapMode = WrapMode::Once;
            else if (v == "loop") clip->wrapMode = WrapMode::Loop;
            else fat.fail(fmt::format("expected \"once\" or \"loop\", got {}", v.is_string() ? "\"" + v.get<std::string>() + "\"" : typeName(v)));
        } else if (field.key() == "tracks") {
            if (!v.is_array()) fat.fail(fmt::format("\"tracks\" must be a list of tracks, got {}", typeName(v)));
            // Collects the paths of this clip alone; another clip may move the same transforms.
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
    return clip;
}

}  // namespace

ClipCatalogue::ClipCatalogue(std::filesystem::path file) : file_(std::move(file)), shownName_(jsonfile::shortName(file_)) {
    std::error_code ec;
    // With an error code passed in, exists does not throw; a check that fails counts as a missing
    // file and leaves the catalogue empty.
    if (!std::filesystem::exists(file_, ec)) return;
    const json doc = jsonfile::read(file_);

    const Place top{&file_, ""};
    const json* clips = &jsonfile::catalogueSection(doc, top, "clip", "clips");
    for (auto it = clips->begin(); it != clips->end(); ++it) clips_.push_back(readClip(it.key(), it.value(), top / "clips" / it.key()));
    // Must be the same ordering as the comparison in find, or its binary search would miss clips.
    std::sort(clips_.begin(), clips_.end(), [](const AnimationClipRef& a, const AnimationClipRef& b) { return a->name < b->name; });
}

AnimationClipRef ClipCatalogue::find(std::string_view name) const {
    // Gives the first clip whose name is not below the one asked for, which may be a neighbour:
    // with "jump" and "land", asking for "kick" lands on "land". The name is therefore compared
    // again before it is returned.
    auto it = std::lower_bound(clips_.begin(), clips_.end(), name,
                               [](const AnimationClipRef& c, std::string_view n) { return c->name < n; });
    return it != clips_.end() && (*it)->name == name ? *it : nullptr;
}

AnimationClipRef ClipCatalogue::find(std::string_view name, std::string& why) const {
    // On success why is left untouched, so callers should read it only after a null result.
    AnimationClipRef clip = find(name);
    if (!clip) why = fmt::format("no clip \"{}\" in {}", name, shownName_);
    return clip;
}

std::vector<std::string> ClipCatalogue::names() const {
    std::vector<std::string> out;
    out.reserve(clips_.size());
    for (const AnimationClipRef& c : clips_) out.push_back(c->name);
    return out;
}

// Hands out a reference to the cached catalogue, so repeated lookups for a folder need not read
// the file again.
const ClipCatalogue& ClipCatalogue::forFolder(const std::filesystem::path& contentDir) {
    return jsonfile::cachedPerFolder<ClipCatalogue>(contentDir, "clips.json");
}

const ClipCatalogue& clipCatalogue(const Content& content) { return ClipCatalogue::forFolder(content.dir()); }

AnimationClipRef findAnimationClip(const Content& content, std::string_view name, std::string& why) {
    return clipCatalogue(content).find(name, why);
}

}  // namespace rl

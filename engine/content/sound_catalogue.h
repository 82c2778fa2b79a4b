#pragma once
// The sound catalogue: the clips a content folder offers, by name, read from its sounds.json.
//
//   {"clips": {"jump": {"seconds": 0.35},
//              "walkloop": {"seconds": 0.9, "frequency": 22050, "recipe": {...}}}}
//
// "seconds" (above 0) is required; "frequency" (samples per second, default 44100) and
// "recipe" (an object: how the sound is synthesised, see engine/sound/sound_synth.h; also kept as
// written) are optional; any other key is a fault. A clip with a recipe gets its samples when
// the catalogue is read; one without keeps none. A faulty recipe fails the catalogue like any
// other fault, at its place within the recipe. A folder without sounds.json has no sounds.
//
// Each folder's catalogue is read once, on first use, and then kept for the life of the
// process (engine/content/catalogue.h); clips are shared and never change, so any thread may use
// them. A faulty file throws LoadError ("file: /json/pointer: reason") on every use and is
// never kept.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/catalogue.h"
#include "engine/scene/fields.h"

namespace rl {

class AudioClip;  // engine/sound/audio.h
using AudioClipRef = std::shared_ptr<const AudioClip>;
class Content;

// One clip of the catalogue, with its recipe as written (null when none).
struct SoundEntry {
    std::string name;
    AudioClipRef clip;
    nlohmann::json recipe;
};

class SoundCatalogue : public Catalogue<SoundCatalogue, SoundEntry> {
public:
    static constexpr CatalogueKind kKind{.fileName = "sounds.json", .section = "clips", .noun = "sound", .entryNoun = "clip"};

    // Reads `file` now; a missing file gives an empty catalogue. Throws LoadError.
    explicit SoundCatalogue(std::filesystem::path file);

    // The clip of that name, or null.
    AudioClipRef find(std::string_view name) const;
    // As find, with `why` filled when there is none: no sound "x" in content/sounds.json.
    AudioClipRef find(std::string_view name, std::string& why) const;
    // The clip's recipe as written, or null when it has none (or there is no such clip).
    const nlohmann::json* recipe(std::string_view name) const;
    // Every clip name, sorted.
    using Catalogue::names;
    using Catalogue::size;
};

// The sound catalogue of the content folder.
const SoundCatalogue& sounds(const Content& content);
// The clip of that name in the content folder's catalogue, or null with `why` filled.
AudioClipRef findClip(const Content& content, std::string_view name, std::string& why);

// Designer fields holding a clip are given by the clip's name in scene files (or null).
template <> struct FieldCodec<AudioClipRef> {
    static std::string expected() { return "the name of a sound, or null"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
        if (v.is_null()) return true;
        if (!v.is_string()) return false;
        return findClip(ctx.content(), v.get_ref<const std::string&>(), why) != nullptr;
    }
    static void apply(AudioClipRef& f, const nlohmann::json& v, FieldContext& ctx) {
        std::string why;
        f = v.is_null() ? nullptr : findClip(ctx.content(), v.get_ref<const std::string&>(), why);
    }
};

}  // namespace rl

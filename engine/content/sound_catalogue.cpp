/*
 * Reads a catalogue of sounds from JSON and makes each clip's samples from its recipe while the
 * entry is read. readSound is handed to the Catalogue base as the reader of one entry, and the
 * lookups go through the base's entry() and give out the shared clip. A fault inside a recipe is
 * reported at its place in the catalogue file.
 */
#include "engine/content/sound_catalogue.h"

#include <cmath>
#include <memory>

#include "engine/content/json_file.h"
#include "engine/content/scene_file.h"
#include "engine/sound/audio.h"
#include "engine/sound/mix.h"
#include "engine/sound/sound_synth.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

SoundEntry readSound(const std::string& name, const json& given, const Place& at) {
    if (!given.is_object()) at.fail(fmt::format("expected an object such as {{\"seconds\": 0.5}}, got {}", typeName(given)));
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    // Comes before the keys are read, so "seconds" and "frequency" have the last word on the
    // clip's length and rate.
    applyMix(*clip, *at.file);
    SoundEntry entry{name, nullptr, nullptr};
    bool hasSeconds = false;
    for (auto field = given.begin(); field != given.end(); ++field) {
        const json& v = field.value();
        const Place fat = at / field.key();
        if (field.key() == "seconds") {
            // Written as "not above 0" so that a NaN is refused too.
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
            // Only kept for now: synthesis needs the length and the rate, and the library hands
            // out keys in sorted order, "recipe" before "seconds".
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
            // The error knows only the path within the recipe. A path of "a", "0" is reported at
            // this entry's /recipe/a/0.
            Place place = at / "recipe";
            for (const std::string& key : e.path()) place = place / key;
            place.fail(e.what());
        }
    }
    entry.clip = std::move(clip);
    return entry;
}

}  // namespace

SoundCatalogue::SoundCatalogue(std::filesystem::path file) : Catalogue(std::move(file), readSound) {}

AudioClipRef SoundCatalogue::find(std::string_view name) const {
    const SoundEntry* e = entry(name);
    return e ? e->clip : nullptr;
}

AudioClipRef SoundCatalogue::find(std::string_view name, std::string& why) const {
    const SoundEntry* e = entry(name, why);
    return e ? e->clip : nullptr;
}

// Null for an unknown name and for a clip without a recipe alike. The pointer leads into the
// catalogue's own entry.
const nlohmann::json* SoundCatalogue::recipe(std::string_view name) const {
    const SoundEntry* e = entry(name);
    return e && !e->recipe.is_null() ? &e->recipe : nullptr;
}

const SoundCatalogue& sounds(const Content& content) { return SoundCatalogue::forFolder(content.dir()); }

AudioClipRef findClip(const Content& content, std::string_view name, std::string& why) {
    return sounds(content).find(name, why);
}

}  // namespace rl

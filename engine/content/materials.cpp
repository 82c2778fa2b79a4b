/*
 * Turns the entries of a materials file into checked MaterialInfo values and answers lookups for
 * whichever catalogue is current. The constructor gives the base class readMaterial and the
 * built-in pair; readMaterial walks one entry's keys and passes values to named, number or colour,
 * which return a valid value or throw at that value's place. The free functions at the end ask
 * currentCatalogue afresh on each call.
 */
#include "engine/content/materials.h"

#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/content/json_file.h"
#include "engine/engine.h"

namespace rl {
namespace {

using json = nlohmann::json;
using jsonfile::Place;
using jsonfile::typeName;

constexpr std::array<std::pair<std::string_view, TexturePattern>, 11> kPatterns{{
    {"plain", TexturePattern::Plain},     {"noise", TexturePattern::Noise},   {"speckle", TexturePattern::Speckle},
    {"stripes", TexturePattern::Stripes}, {"checker", TexturePattern::Checker}, {"planks", TexturePattern::Planks},
    {"camo", TexturePattern::Camo},       {"ripples", TexturePattern::Ripples}, {"blob", TexturePattern::Blob},
    {"splat", TexturePattern::Splat},     {"flash", TexturePattern::Flash},
}};
constexpr std::array<std::pair<std::string_view, BlendMode>, 3> kBlends{{
    {"opaque", BlendMode::Opaque}, {"alpha", BlendMode::Alpha}, {"additive", BlendMode::Additive}}};

// The two every catalogue has, whatever its file says.
std::vector<MaterialInfo> builtIn() {
    // Comes before "debug" because all() promises "default" first.
    MaterialInfo fallback{.name = "default", .pattern = TexturePattern::Noise, .colour = {0.72f, 0.72f, 0.70f},
                          .second = {0.62f, 0.62f, 0.60f}, .tile = 2};
    MaterialInfo debug{.name = std::string(kColliderMaterial), .pattern = TexturePattern::Checker, .colour = {0.62f, 0.62f, 0.62f},
                       .second = {0.50f, 0.50f, 0.50f}, .tile = 2};
    return {fallback, debug};
}

// Matches the text exactly, so "Noise" is refused where "noise" is accepted. Anything else, a
// non-string included, ends in a fault that lists the options in table order.
template <class T, std::size_t N>
T named(const json& v, const std::array<std::pair<std::string_view, T>, N>& options, const Place& at) {
    if (v.is_string())
        for (const auto& [name, value] : options)
            if (v.get_ref<const std::string&>() == name) return value;
    std::string list;
    for (const auto& [name, value] : options) list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", name);
    at.fail(fmt::format("expected one of {}, got {}", list, v.is_string() ? v.dump() : typeName(v)));
}

// Both bounds are allowed. The range is checked on the double before narrowing, so 1e300 is
// refused rather than overflowing a float.
float number(const json& v, float lo, float hi, const Place& at) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
        at.fail(fmt::format("expected a number from {} to {}, got {}", lo, hi, v.is_number() ? v.dump() : typeName(v)));
    return v.get<float>();
}

// Each component carries its own index in the place, so a bad green value in "sand" is reported at
// /materials/sand/colour/1.
Vec3 colour(const json& v, const Place& at) {
    if (!v.is_array() || v.size() != 3) at.fail(fmt::format("expected a colour, three numbers from 0 to 1, got {}", typeName(v)));
    return {number(v[0], 0, 1, at / 0), number(v[1], 0, 1, at / 1), number(v[2], 0, 1, at / 2)};
}

// Starts from the struct's defaults, not from a built-in of the same name: an entry "default"
// giving only "colour" comes back with pattern Plain and tile 0, not Noise and 2.
MaterialInfo readMaterial(const std::string& name, const json& given, const Place& at) {
    if (!given.is_object()) at.fail(fmt::format("expected an object such as {{\"pattern\": \"noise\"}}, got {}", typeName(given)));
    MaterialInfo m{.name = name};
    for (auto it = given.begin(); it != given.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        const Place fat = at / key;
        if (key == "pattern") m.pattern = named(v, kPatterns, fat);
        else if (key == "colour") m.colour = colour(v, fat);
        else if (key == "second") m.second = colour(v, fat);
        else if (key == "opacity") m.opacity = number(v, 0, 1, fat);
        else if (key == "tile") m.tile = number(v, 0, 1000, fat);
        else if (key == "shininess") m.shininess = number(v, 0, 1000, fat);
        else if (key == "blend") m.blend = named(v, kBlends, fat);
        else if (key == "unlit") {
            // Checked first so that the fault names the key's place; get<bool> on another type
            // would throw the library's own exception without it.
            if (!v.is_boolean()) fat.fail(fmt::format("expected true or false, got {}", typeName(v)));
            m.unlit = v.get<bool>();
        } else {
            fat.fail(fmt::format("unknown key \"{}\" (a material has \"pattern\", \"colour\", \"second\", \"opacity\", \"tile\", "
                                 "\"shininess\", \"blend\" and \"unlit\")",
                                 key));
        }
    }
    return m;
}

}  // namespace

MaterialCatalogue::MaterialCatalogue(std::filesystem::path file) : Catalogue(std::move(file), readMaterial, builtIn()) {}

namespace {
const MaterialCatalogue& currentCatalogue() {
    // The empty path stands for a missing file, which leaves just the built-in two. Being static,
    // it outlives the call, so references to it stay good.
    static const MaterialCatalogue none{std::filesystem::path()};
    return Engine::exists() ? Engine::current().materials() : none;
}
}  // namespace

// The catalogue is chosen per call, so a pointer obtained before an engine runs refers to the
// built-in set, not to the engine's materials.
const std::vector<MaterialInfo>& materials() { return currentCatalogue().all(); }
const MaterialInfo* findMaterial(std::string_view name) { return currentCatalogue().find(name); }

}  // namespace rl

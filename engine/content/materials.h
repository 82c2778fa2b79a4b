#pragma once
// The material catalogue: how each material named by a mesh renderer looks, read from the
// content folder's materials.json. A material's texture is painted in code from its pattern
// and two colours, so the game ships no image files.
//
//   {"materials": {"sand": {"pattern": "speckle", "colour": [0.82, 0.70, 0.50],
//                           "second": [0.70, 0.57, 0.38], "tile": 4}}}
//
// Every key of a material is optional: "pattern" (one of the patterns below, default
// "plain"), "colour" and "second" (the pattern's two colours, each three numbers from 0 to 1;
// white), "opacity" (0 to 1, for blended materials; 1), "tile" (metres per texture repeat,
// mapped from the world so scaled boxes do not stretch it; 0, the default, maps the texture
// once over the mesh, as marks and particles want), "shininess" (the highlight's exponent, 0
// for none), "blend" ("opaque", "alpha" or "additive"; "opaque") and "unlit" (glows at its own
// colour, like a muzzle flash; false). Any other key is a fault.
//
// The catalogue always holds "default" (drawn for unknown names) and "debug" (the grey checks
// of objects drawn from their colliders); the file may restyle both. Each folder's catalogue
// is read once, on first use, and kept for the life of the process (engine/content/catalogue.h); a
// faulty file throws LoadError ("file: /json/pointer: reason") on every use and is never kept.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/catalogue.h"

namespace rl {

enum class BlendMode { Opaque, Alpha, Additive };
enum class TexturePattern { Plain, Noise, Speckle, Stripes, Checker, Planks, Camo, Ripples, Blob, Splat, Flash };

// A picture of a material's own (a model's texture), top row first, RGBA. A picture read from
// a model stays compressed until something draws it (engine/render/model.h decodes it once),
// so headless runs never pay for decoding.
struct MaterialImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::vector<std::uint8_t> encoded;  // PNG or JPEG bytes still to decode
    mutable std::once_flag decodedOnce;
};

struct MaterialInfo {
    std::string name;
    // A model's material wears its own picture (tinted by `colour`) instead of a pattern.
    std::shared_ptr<const MaterialImage> image;
    TexturePattern pattern = TexturePattern::Plain;
    Vec3 colour{1.0f};
    Vec3 second{1.0f};  // the pattern's other colour
    float opacity = 1;  // blended materials
    float tile = 0;     // metres per repeat; 0: once over the mesh
    float shininess = 0;  // 0: no highlight
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;
};

// Grey checks that objects drawn from their colliders wear.
inline constexpr std::string_view kColliderMaterial = "debug";

class MaterialCatalogue : public Catalogue<MaterialCatalogue, MaterialInfo> {
public:
    static constexpr CatalogueKind kKind{
        .fileName = "materials.json", .section = "materials", .noun = "material", .entryNoun = "material"};

    // Reads `file` now; a missing file gives just "default" and "debug". Throws LoadError.
    explicit MaterialCatalogue(std::filesystem::path file);

    // Every material, "default" first; entries never move, so pointers to them stay valid.
    const std::vector<MaterialInfo>& all() const { return entries(); }
    const MaterialInfo* find(std::string_view name) const { return entry(name); }
};

// The materials of the running engine's content folder (the built-in two when none runs).
const std::vector<MaterialInfo>& materials();
// The material of that name there, or null.
const MaterialInfo* findMaterial(std::string_view name);

}  // namespace rl

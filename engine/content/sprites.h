#pragma once
// The sprite catalogue: the pictures the interfaces draw (crosshair, pain vignette, gauges),
// painted from recipes in the content folder's sprites.json, so the game ships no image files.
//
//   {"sprites": {"crosshair": {"size": 64, "recipe": {"kind": "crosshair", "gap": 0.3}}}}
//
// "size" (a whole number of pixels from 4 to 1024; the sprite is square) and "recipe" are
// required; any other key is a fault. Sprites are painted white with their shape in the alpha
// channel (and dark outlines where a recipe asks), so an element's colour tints them.
//
// The kinds and their settings (all lengths are fractions of the sprite's half-size):
//   "crosshair": four ticks from "gap" (0.3) to "reach" (1) of "thickness" (0.12), an
//                optional centre "dot" (false) and a dark "outline" of that opacity (0.5).
//   "vignette":  clear in the middle, opaque at the edges: the opacity rises from "inner"
//                (0.5, of the distance to a corner) to the corners with "power" (2).
//   "disc":      a filled circle whose rim fades over "softness" (0.1).
//   "ring":      a circle of "thickness" (0.15) inside the edge.
//   "reticle":   a sniper scope's: hairs of "thickness" (0.008) through the middle, posts three
//                times as thick from "posts" (0.55) out, "dots" (4) on each arm inside the
//                posts, and a "ring" (0.02 wide) round the edge.
//   "padlock":   a lock: a shackle of "shackle" (0.14) thickness over a body with a keyhole.
//   "ridges":    "layers" (3) of mountain skylines one behind the other: the farthest at opacity
//                "haze" (0.3) and brightness "far" (1), the nearest opaque at brightness "near" (1).
//   "shapes":    icons as data: the union of "circles" (x, y, radius, ...), "boxes" (left, top,
//                right, bottom, ...) and "triangles" (three x, y corners each), less
//                "cutCircles" and "cutBoxes", with a dark "outline" of that opacity (0). The
//                square runs from -1 to 1, y down.
//   "gauge":     a bar filled from the left to "fill" (1), coloured green when full through
//                yellow to red when empty, over a dark track of opacity "track" (0.6) inside a
//                light "frame" (0.06), "height" (0.55) above and below the middle; it paints its own colours, so leave it untinted.
//
// Each folder's catalogue is read once, on first use, and then kept for the life of the
// process (engine/content/catalogue.h); its recipes are checked then, and painted only when
// something draws them (headless runs never do). A faulty file throws LoadError ("file:
// /json/pointer: reason") on every use and is never kept.
//
// Interface fields naming a sprite (an image's sprite, a raw image's texture) are given by name
// in scene files; a name the catalogue lacks refuses the file.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/catalogue.h"
#include "engine/scene/fields.h"

namespace rl {

// Painted texels: size × size, top row first, straight (not premultiplied) alpha.
struct SpritePixels {
    int size = 0;
    std::vector<std::uint8_t> rgba;

    // The texel at (x, y) from the top-left corner: r, g, b, a.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * size + x) * 4]; }
};

struct Sprite {
    std::string name;
    int size = 0;  // pixels a side
    nlohmann::json recipe;

    SpritePixels paint() const;
};

class SpriteCatalogue : public Catalogue<SpriteCatalogue, Sprite> {
public:
    static constexpr CatalogueKind kKind{
        .fileName = "sprites.json", .section = "sprites", .noun = "sprite", .entryNoun = "sprite"};

    // Reads `file` now and checks its recipes; a missing file gives an empty catalogue.
    // Throws LoadError.
    explicit SpriteCatalogue(std::filesystem::path file);

    const Sprite* find(std::string_view name) const { return entry(name); }
    // As find, with `why` filled when there is none: no sprite "x" in content/sprites.json.
    const Sprite* find(std::string_view name, std::string& why) const { return entry(name, why); }
    using Catalogue::size;
};

// Throws RecipeError (engine/content/recipe.h) for a faulty recipe; checkSpriteRecipe only checks.
SpritePixels paintSprite(const nlohmann::json& recipe, int size);
void checkSpriteRecipe(const nlohmann::json& recipe);

// Every kind a recipe may name, in the order above.
const std::vector<std::string>& spriteKinds();

// The name of a sprite in the content's catalogue, as interface fields hold it; empty for none.
struct SpriteName {
    std::string name;

    SpriteName() = default;
    SpriteName(std::string n) : name(std::move(n)) {}  // NOLINT: names are written as strings
    SpriteName(const char* n) : name(n) {}             // NOLINT
    bool empty() const { return name.empty(); }
    bool operator==(std::string_view other) const { return name == other; }
};

template <> struct FieldCodec<SpriteName> {
    static std::string expected() { return "the name of a sprite"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why);
    static void apply(SpriteName& f, const nlohmann::json& v, FieldContext&) { f.name = v.get<std::string>(); }
};

}  // namespace rl

// Painted sprites: each kind draws its shape (clear where it should be clear, opaque and white
// where it is drawn, dark in its outline), the game's interface names only sprites its content
// paints, and faulty catalogues are refused with the file and the place.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/recipe.h"
#include "engine/content/sprites.h"
#include "support/content_names.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

using json = nlohmann::json;

// A texel by its place in the centred square [-1, 1]² (x right, y down).
const std::uint8_t* texel(const SpritePixels& s, float x, float y) {
    // Maps -1..1 onto 0..size-1: in a 64-texel sprite 0.6 gives 1.6 * 0.5 * 64 = 51.2, so texel
    // 51, and 0 gives 32. The clamp matters at v = 1, which would otherwise give 64, one past the
    // last texel.
    const auto index = [&](float v) { return std::clamp(static_cast<int>((v + 1) * 0.5f * static_cast<float>(s.size)), 0, s.size - 1); };
    return s.at(index(x), index(y));
}

SpritePixels paint(const json& recipe, int size = 64) { return paintSprite(recipe, size); }

TEST(Sprites, EachKindDrawsItsShape) {
    struct Probe {
        float x, y;
        int alpha;  // -1: at least 200, else at most this
    };
    // One recipe with points picked on both sides of its edges, so a shape that is too large fails
    // as well as one that is missing.
    struct Case {
        json recipe;
        std::vector<Probe> probes;
    };
    // Negative, so it can't be mistaken for a real alpha limit, which lies between 0 and 255.
    constexpr int kOpaque = -1;
    // Corner probes at (0.97, 0.97) lie about 1.37 from the centre, outside the unit circle, so
    // round shapes must be clear there. In the reticle row (0.66, 0.66) is about 0.93 from the
    // centre and lands on the ring, while (0.3, 0.3) falls between the lines.
    const Case cases[] = {
        {{{"kind", "crosshair"}, {"gap", 0.3}, {"outline", 0}},
         {{0, 0, 0}, {0.6f, 0, kOpaque}, {-0.6f, 0, kOpaque}, {0, 0.6f, kOpaque}, {0, -0.6f, kOpaque}, {0.6f, 0.6f, 0}, {0.2f, 0, 0}}},
        {{{"kind", "crosshair"}, {"dot", true}}, {{0, 0, kOpaque}, {0.6f, 0.6f, 0}}},
        {{{"kind", "vignette"}, {"inner", 0.4}}, {{0, 0, 0}, {0.3f, 0.2f, 0}, {0.97f, 0.97f, kOpaque}}},
        {{{"kind", "disc"}}, {{0, 0, kOpaque}, {0.5f, 0.5f, kOpaque}, {0.97f, 0.97f, 0}}},
        {{{"kind", "ring"}, {"thickness", 0.2}}, {{0, 0, 0}, {0.5f, 0, 0}, {0.92f, 0, kOpaque}, {0, -0.92f, kOpaque}, {0.97f, 0.97f, 0}}},
        {{{"kind", "reticle"}, {"thickness", 0.08}, {"dots", 0}, {"ring", 0.1}},
         {{0, 0, kOpaque}, {0.3f, 0, kOpaque}, {0, -0.8f, kOpaque}, {0.3f, 0.3f, 0}, {0.66f, 0.66f, kOpaque}, {0.97f, 0.97f, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe.dump());
        const SpritePixels s = paint(c.recipe);
        // Stops the test on a wrong size, because the probes below read straight from this buffer.
        // 64 * 64 texels of four bytes make 16384.
        ASSERT_EQ(s.rgba.size(), 64u * 64u * 4u);
        for (const Probe& p : c.probes) {
            const std::uint8_t* t = texel(s, p.x, p.y);
            if (p.alpha == kOpaque) {
                // Alpha is the fourth byte. A limit of 200 instead of 255 lets a partly covered
                // texel pass.
                EXPECT_GE(t[3], 200) << "at " << p.x << ", " << p.y;
                EXPECT_EQ(t[0], 255) << "drawn white, so the element's colour tints it";
            } else {
                // Alpha is unsigned, so a limit of 0 demands a fully clear texel. Its colour
                // doesn't matter and is not checked.
                EXPECT_LE(t[3], p.alpha) << "at " << p.x << ", " << p.y;
            }
        }
        EXPECT_EQ(paintSprite(c.recipe, 64).rgba, s.rgba) << "the same recipe paints the same texels";
    }
}

TEST(Sprites, ACrosshairsOutlineIsDarkAndKeepsItsTicksInside) {
    // The outline is switched on here, unlike in the first crosshair of the shape test, where 0
    // keeps the probes on the plain ticks.
    const SpritePixels s = paint({{"kind", "crosshair"}, {"gap", 0.3}, {"thickness", 0.1}, {"outline", 0.6}}, 64);
    // Just above the right-hand tick: outline only.
    const std::uint8_t* rim = texel(s, 0.6f, -0.08f);
    // Checked along with the darkness below: a clear texel may hold black too, so a low red value
    // alone would not prove that an outline was drawn.
    EXPECT_GT(rim[3], 100);
    EXPECT_LT(rim[0], 60);
    // The outline's own edge stays inside the picture, so nothing is cut at its border.
    for (int i = 0; i < s.size; ++i) {
        // The picture is square, so one index walks both the right column and the top row.
        EXPECT_EQ(s.at(s.size - 1, i)[3], 0) << "right column, row " << i;
        EXPECT_EQ(s.at(i, 0)[3], 0) << "top row, column " << i;
    }
}

TEST(Sprites, TheGamesInterfaceNamesOnlySpritesItsContentPaints) {
    const SpriteCatalogue& sprites = SpriteCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    std::set<std::string> named = namedInContent("Image", "sprite");
    // Both kinds of element draw from the same catalogue, so their names go into one set. A name
    // used by both is looked up once.
    named.merge(namedInContent("RawImage", "texture"));
    // Guards the loop below, which would pass without checking anything if the scan of the content
    // found no names.
    EXPECT_TRUE(named.count("crosshair") && named.count("pain")) << "the heads-up display's crosshair and pain flash";
    for (const std::string& name : named) EXPECT_NE(sprites.find(name), nullptr) << name;
}

TEST(Sprites, AFaultyCatalogueIsRefusedWithFileAndPlace) {
    // The sprite is JSON text that becomes the entry "x". The reason is only a fragment of the
    // message, so the wording around it may change.
    struct Case {
        const char* sprite;
        const char* place;  // what follows "…/sprites.json"
        const char* reason;
    };
    // A missing member is reported at the object that lacks it, a bad or unknown one at its own
    // path. So a sprite without "size" points to /sprites/x, and a size of 2 points to
    // /sprites/x/size.
    const Case cases[] = {
        {R"({"size": 64})", ": /sprites/x: ", "a sprite needs a \"recipe\""},
        {R"({"recipe": {"kind": "disc"}})", ": /sprites/x: ", "a sprite needs \"size\""},
        {R"({"size": 2, "recipe": {"kind": "disc"}})", ": /sprites/x/size: ", "from 4 to 1024, got 2"},
        {R"({"size": 32.5, "recipe": {"kind": "disc"}})", ": /sprites/x/size: ", "got 32.5"},
        {R"({"size": 32, "colour": "red", "recipe": {"kind": "disc"}})", ": /sprites/x/colour: ", "unknown key \"colour\""},
        {R"({"size": 32, "recipe": {}})", ": /sprites/x/recipe: ", "a recipe needs a \"kind\" (the kinds are \"crosshair\""},
        {R"({"size": 32, "recipe": "disc"})", ": /sprites/x/recipe: ", "a recipe must be an object, got a string"},
        {R"({"size": 32, "recipe": {"kind": "star"}})", ": /sprites/x/recipe/kind: ", "unknown recipe \"star\""},
        {R"({"size": 32, "recipe": {"kind": "disc", "gap": 1}})", ": /sprites/x/recipe/gap: ", "unknown key \"gap\" in a \"disc\" recipe"},
        {R"({"size": 32, "recipe": {"kind": "crosshair", "gap": 0.8, "reach": 0.5}})", ": /sprites/x/recipe/gap: ", "below \"reach\""},
        {R"({"size": 32, "recipe": {"kind": "ring", "thickness": 0}})", ": /sprites/x/recipe/thickness: ", "from 0.01 to 1, got 0"},
        {R"({"size": 32, "recipe": {"kind": "crosshair", "dot": 1}})", ": /sprites/x/recipe/dot: ", "expected true or false, got a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        TempFolder folder;
        // Doubled braces are literal braces to fmt; the single pair takes the case's text, whose
        // own braces are not interpreted. The valid "ok" entry beside it shows that the message
        // singles out the faulty sprite.
        folder.write("sprites.json", fmt::format(R"({{"sprites": {{"ok": {{"size": 8, "recipe": {{"kind": "disc"}}}}, "x": {}}}}})", c.sprite));
        const std::string what = loadError([&] { SpriteCatalogue::forFolder(folder.dir()); });
        // rfind with position 0 matches only at the start, so the message must open with the full
        // file path and then the place.
        EXPECT_EQ(what.rfind((folder.dir() / "sprites.json").string() + c.place, 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    // A missing catalogue file is not an error, unlike a faulty one: it gives an empty catalogue.
    TempFolder empty;
    EXPECT_EQ(SpriteCatalogue::forFolder(empty.dir()).size(), 0u) << "a folder without sprites.json paints none";
}

}  // namespace
}  // namespace rl::test

// The material catalogue: the game's scenes and prefabs name only materials its content
// defines, a folder without a catalogue still has the two built-in ones, and faulty catalogues
// are refused with the file and the place.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/content/materials.h"
#include "support/content_names.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

using json = nlohmann::json;

// Each material name that namedInContent collects from the MeshRenderer entries must resolve
// through find, which answers null for a name the catalogue lacks.
TEST(Materials, TheGamesScenesAndPrefabsNameOnlyMaterialsItsContentDefines) {
    const MaterialCatalogue& materials = MaterialCatalogue::forFolder(RIDGELINE_CONTENT_DIR);
    const std::set<std::string> named = namedInContent("MeshRenderer", "material");
    // Without this floor an empty set would let the loop below pass without checking a single
    // name.
    EXPECT_GT(named.size(), 5u);
    for (const std::string& name : named) EXPECT_NE(materials.find(name), nullptr) << name;
    EXPECT_EQ(materials.all().front().name, "default");
    const MaterialInfo* flash = materials.find("muzzleflash");
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->blend, BlendMode::Additive);
    EXPECT_TRUE(flash->unlit);
}

TEST(Materials, AFolderWithoutACatalogueHasTheBuiltInOnesAndAFileMayRestyleThem) {
    TempFolder bare;
    const MaterialCatalogue& none = MaterialCatalogue::forFolder(bare.dir());
    // An ASSERT, because the next line indexes into the list.
    ASSERT_EQ(none.all().size(), 2u);
    EXPECT_EQ(none.all()[0].name, "default");
    EXPECT_NE(none.find(kColliderMaterial), nullptr);

    TempFolder styled;
    styled.write("materials.json", R"({"materials": {"default": {"pattern": "plain", "colour": [1, 0, 0]}, "ice": {"opacity": 0.5, "blend": "alpha"}}})");
    const MaterialCatalogue& catalogue = MaterialCatalogue::forFolder(styled.dir());
    // Restyling "default" replaces the built-in entry and adds none: the two built-in ones plus
    // "ice" make three.
    ASSERT_EQ(catalogue.all().size(), 3u);
    EXPECT_EQ(catalogue.all()[0].name, "default") << "still first";
    EXPECT_EQ(catalogue.all()[0].colour, Vec3(1, 0, 0));
    EXPECT_EQ(catalogue.find("ice")->blend, BlendMode::Alpha);
    EXPECT_FLOAT_EQ(catalogue.find("ice")->opacity, 0.5f);
}

TEST(Materials, AFaultyCatalogueIsRefusedWithFileAndPlace) {
    struct Case {
        const char* material;
        const char* place;  // what follows "…/materials.json"
        const char* reason;
    };
    // Each material text becomes the value of "x", and the place must lead to the exact fault: in
    // "second": [1, 0, 2] only the last number is out of range, so the place ends in /second/2.
    const Case cases[] = {
        {R"("stone")", ": /materials/x: ", "expected an object such as"},
        {R"({"pattern": "marble"})", ": /materials/x/pattern: ", "expected one of \"plain\", \"noise\""},
        {R"({"blend": 1})", ": /materials/x/blend: ", "expected one of \"opaque\", \"alpha\", \"additive\", got a whole number"},
        {R"({"colour": [1, 0]})", ": /materials/x/colour: ", "three numbers from 0 to 1"},
        {R"({"second": [1, 0, 2]})", ": /materials/x/second/2: ", "from 0 to 1, got 2"},
        {R"({"opacity": -0.5})", ": /materials/x/opacity: ", "from 0 to 1, got -0.5"},
        {R"({"unlit": "yes"})", ": /materials/x/unlit: ", "expected true or false, got a string"},
        {R"({"shine": 3})", ": /materials/x/shine: ", "unknown key \"shine\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        TempFolder folder;
        // Doubled braces are fmt's escape for single ones, so {"blend": 1} gives {"materials":
        // {"ok": {}, "x": {"blend": 1}}}. The sound "ok" beside it shows that the error picks out
        // the faulty entry.
        folder.write("materials.json", fmt::format(R"({{"materials": {{"ok": {{}}, "x": {}}}}})", c.material));
        const std::string what = loadError([&] { MaterialCatalogue::forFolder(folder.dir()); });
        // rfind with position 0 can match only at the very start, so the message has to open with
        // the file's path and the place.
        EXPECT_EQ(what.rfind((folder.dir() / "materials.json").string() + c.place, 0), 0u) << what;
        EXPECT_NE(what.find(c.reason), std::string::npos) << what;
    }
    TempFolder top;
    // A wrong key at the top level is refused too, with the key itself as the place.
    top.write("materials.json", R"({"mats": {}})");
    EXPECT_NE(loadError([&] { MaterialCatalogue::forFolder(top.dir()); }).find(": /mats: unknown key \"mats\""), std::string::npos);
}

}  // namespace
}  // namespace rl::test

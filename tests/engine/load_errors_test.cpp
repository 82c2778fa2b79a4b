// The exact line for every bad file, whatever the JSON library underneath throws: the file,
// the JSON place and the reason.
#include <string>

#include "engine/content/scene_file.h"
#include "engine/input/input_script.h"
#include "engine_fixture.h"

namespace rl::test {

// A designer value whose codec leaves its type checks to the library, as a careless one
// might: the library's type_error must still come out as a placed line.
struct StrictCount {
    int n = 0;
};

}  // namespace rl::test

namespace rl {
// A specialisation has to stand in the namespace of its template, which is why the test namespace
// is closed around it.
template <> struct FieldCodec<test::StrictCount> {
    static std::string expected() { return "{\"n\": a whole number}"; }
    // Returns false only for a negative number. A missing "n" or a value of the wrong type makes
    // the library throw out of the check instead, and that exception is what the loader has to
    // turn into a placed line.
    static bool check(const nlohmann::json& v, FieldContext&, std::string&) { return v.at("n").get<int>() >= 0; }
    static void apply(test::StrictCount& f, const nlohmann::json& v, FieldContext&) { f.n = v.at("n").get<int>(); }
};
}  // namespace rl

namespace rl::test {
namespace {

class LoadStrict : public Component {
public:
    StrictCount strict;
};
RL_COMPONENT(LoadStrict, RL_FIELDS(strict))

class LoadErrors : public EngineFixture {
protected:
    EngineOptions options() const override { return {.contentDir = engineContent()}; }
};

// Gives the refusal's text, or "loaded", which can match no expected line. Only LoadError is
// caught: if an exception of the JSON library got through as it is, the test would fail on it.
std::string refusal(Engine& engine, const std::filesystem::path& file) {
    try {
        engine.loadSceneFile(file);
    } catch (const LoadError& e) {
        return e.what();
    }
    return "loaded";
}

TEST_F(LoadErrors, BadSceneAndPrefabFilesGiveFilePlaceAndReason) {
    // A fault inside a prefab names two files: the place in the scene that asked for the prefab,
    // then the prefab's own file and the place in it. The second path depends on the content
    // folder, so it is built here.
    const std::string prefabs = (engineContent() / "prefabs").string();
    struct Case {
        const char* file;
        std::string line;  // after "<file>: "
    };
    // The two number faults arise at different points: 1e400 does not fit a double and fails while
    // parsing, whereas 1e39 parses and then breaks the limit of 1e9.
    const Case cases[] = {
        {"number_overflow", "/objects/0/position/1: number overflow parsing '1e400'"},
        {"overflowing_prefab",
         "/objects/1/prefab: " + prefabs + "/Overflowing.json: /children/0/scale/2: number overflow parsing '-1e400'"},
        {"coordinate_out_of_range", "/objects/0/position/2: 1e+39 is out of range (at most 1e+09 either way)"},
        {"long_prefab_name",
         "/objects/0/prefab: no prefab named \"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA…\" (300 characters): a prefab name is at "
         "most 200 characters"},
        {"prefab_outside", "/objects/0/prefab: no prefab named \"../scenes/Beta\": a prefab name cannot contain '/', '\\' or ':'"},
        {"deep_type_error", "/objects/0/children/0/components/0/strict: type must be number, but is string"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const auto file = engineScenes() / "bad" / (std::string(k.file) + ".json");
        // Compares the whole line, so a changed word, place or path fails the test.
        EXPECT_EQ(refusal(engine(), file), file.string() + ": " + k.line);
    }
}

TEST_F(LoadErrors, BadInputScriptsGivePlaceAndReasonAndUnknownNamesAreRefused) {
    struct Case {
        const char* text;
        const char* line;
    };
    // In the row with two events the first is valid, so the place must say event 1. Unknown names
    // are answered with the list of known ones, and the order of that list is part of the expected
    // text.
    const Case cases[] = {
        {R"({"events": [{"t": 1, "axis": "Vertical", "value": 1e400}]})",
         "script.json: /events/0/value: number overflow parsing '1e400'"},
        {R"({"events": [{"t": 1, "axis": "Vertical", "value": 1e39}]})",
         "script.json: /events/0/value: 1e+39 is out of range (at most 1e+09 either way)"},
        {R"({"events": [{"t": 0, "button": "Fire1", "down": true}, {"t": 1, "button": "Fier", "down": true}]})",
         "script.json: /events/1/button: no button named \"Fier\"; known: Aim, Fire1, Crouch, Jump, Fire2, Reload, Special, "
         "ThrowGrenade, Melee, Enter"},
        {R"({"events": [{"t": 1, "axis": "Mouse Z", "value": 1}]})",
         "script.json: /events/0/axis: no axis named \"Mouse Z\"; known: Horizontal, Vertical, Mouse X, Mouse Y, Aim, Fire1"},
        {R"({"events": [{"t": 1, "key": "Q", "down": true}]})", "script.json: /events/0/key: no key named \"Q\"; known: C, P, Escape"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // Stays as it is when nothing is thrown, so a script that is wrongly let through shows up
        // as a mismatch.
        std::string message = "accepted";
        try {
            (void)InputScript::fromJson(k.text, "script.json");
        } catch (const LoadError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, k.line);
    }
}

}  // namespace
}  // namespace rl::test

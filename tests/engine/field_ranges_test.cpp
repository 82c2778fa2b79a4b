// Designer values with declared ranges, numbers beyond what a field's type holds, and the
// line logged when a reference field is followed unset.
#include <fstream>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

// seed and offset have no declared range and so are bound only by what their types hold; the other
// three fields have both limits.
class RangedBag : public Component {
public:
    int count = 0;
    int seed = 0;
    float duration = 0;
    std::vector<int> sizes;
    Vec3 offset{0.0f};
};
// Both ends belong to the range. For a list the range applies to each entry, not to the number of
// entries.
RL_COMPONENT(RangedBag, RL_FIELDS(count, seed, duration, sizes, offset), RL_RANGE(count, 0, 500),
             RL_RANGE(duration, 0, 3600), RL_RANGE(sizes, 0, 10))

class RefFollower : public Component {
public:
    Ref<RangedBag> mate;
    int followed = 0;
    // Follows the reference every frame without checking it, which is what raises the fault the
    // last test looks for.
    void frame() override { followed += mate->count; }
};
RL_COMPONENT(RefFollower, RL_FIELDS(mate))

class FieldRanges : public EngineFixture {
protected:
    // Another content folder than the default, because the cases below need its prefabs "Ranged"
    // and "Overfull".
    EngineOptions options() const override { return {.contentDir = testScenes() / "ranges"}; }

    // Writes a one-object scene whose object is `object` (JSON text).
    std::filesystem::path sceneWith(const std::string& name, const std::string& object) {
        const auto file = std::filesystem::path(::testing::TempDir()) / ("field_ranges_" + name + ".json");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the caller loads the file.
        std::ofstream(file) << "{\"objects\": [" << object << "]}\n";
        return file;
    }
    // The value is inserted as raw JSON, so a caller can pass a list or a number too large for any
    // C++ type used here.
    static std::string bag(const std::string& field, const std::string& value) {
        return "{\"name\": \"Bag\", \"components\": [{\"type\": \"RangedBag\", \"" + field + "\": " + value + "}]}";
    }
};

TEST_F(FieldRanges, ValuesOutsideTheirRangeOrTypeAreRefusedWithPlaceAndReason) {
    const std::string prefabs = (testScenes() / "ranges" / "prefabs").string();
    struct Case {
        const char* name;
        std::string object;
        std::string line;  // after "file: "
    };
    const std::string at = "/objects/0/components/0/";
    // Two different checks are exercised. 2147483647 fits an int and fails only the range of
    // count, while -2147483649 is one below the smallest int and 1e39 is above the largest float,
    // about 3.4e38, so those are refused by type.
    const Case cases[] = {
        {"too_many", bag("count", "2147483647"), at + "count: RangedBag.count: must be between 0 and 500, got 2147483647"},
        {"negative", bag("count", "-1"), at + "count: RangedBag.count: must be between 0 and 500, got -1"},
        {"huge_into_int", bag("seed", "1e30"), at + "seed: RangedBag.seed: 1e+30 is out of range for a whole-number field"},
        {"beyond_int", bag("seed", "-2147483649"), at + "seed: RangedBag.seed: -2147483649 is out of range for a whole-number field"},
        {"beyond_float", bag("duration", "1e39"), at + "duration: RangedBag.duration: 1e+39 is out of range for a number field"},
        {"too_long", bag("duration", "3600.5"), at + "duration: RangedBag.duration: must be between 0 and 3600, got 3600.5"},
        {"list_entry", bag("sizes", "[1, 2, 11]"), at + "sizes: RangedBag.sizes: entry 2 must be between 0 and 10, got 11"},
        {"vector_part", bag("offset", "[0, -1e39, 0]"), at + "offset: RangedBag.offset: entry 1: -1e+39 is out of range for a number field"},
        {"position", R"({"name": "Far", "position": [0, 1e39, 0]})", "/objects/0/position/1: 1e+39 is out of range (at most 1e+09 either way)"},
        {"override",
         R"({"prefab": "Ranged", "overrides": {"Inner": {"components": [{"type": "RangedBag", "count": 501}]}}})",
         "/objects/0/overrides/Inner/components/0/count: RangedBag.count: must be between 0 and 500, got 501"},
        {"in_prefab", R"({"prefab": "Overfull"})",
         "/objects/0/prefab: " + prefabs + "/Overfull.json: /components/0/count: RangedBag.count: must be between 0 and 500, got 9999"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto file = sceneWith(k.name, k.object);
        try {
            engine().loadSceneFile(file);
            ADD_FAILURE() << "loaded";
        } catch (const LoadError& e) {
            // The whole message is compared, so any change of wording, number format or path has
            // to be made in the table too.
            EXPECT_EQ(std::string(e.what()), file.string() + ": " + k.line);
        }
        // Checked after every case on the same engine, so objects left behind by a half-finished
        // load would show up at once.
        EXPECT_EQ(scene().objectCount(), 0u) << "nothing of a refused file loads";
    }
}

TEST_F(FieldRanges, TheEndsOfARangeAreInside) {
    // Covers the top of count, the bottom of duration, both ends of sizes, and the smallest int
    // for seed, which has no range.
    engine().loadSceneFile(sceneWith("ends", R"({"name": "Bag", "components": [{"type": "RangedBag", "count": 500,
        "duration": 0, "sizes": [0, 10], "seed": -2147483648}]})"));
    const RangedBag* b = scene().find("Bag")->getComponent<RangedBag>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, 500);
    EXPECT_EQ(b->seed, -2147483648);
    EXPECT_EQ(b->sizes, (std::vector<int>{0, 10}));
}

TEST_F(FieldRanges, FollowingAReferenceFieldUnsetOrGoneNamesTheField) {
    struct Case {
        const char* name;
        bool setThenRemove;
        const char* fault;
    };
    const Case cases[] = {
        {"unset", false, "RefFollower.mate: an unset reference was followed"},
        {"gone", true, "RefFollower.mate: a reference whose target has been removed was followed"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Created anew for each case, so the counts below do not include lines from the case
        // before.
        LogCapture log;
        engine().loadSceneFile(sceneWith(k.name, R"({"name": "Follower", "components": [{"type": "RefFollower"}]})"));
        SceneObject* follower = scene().find("Follower");
        ASSERT_NE(follower, nullptr);
        if (k.setThenRemove) {
            SceneObject& mate = make("Mate");
            follower->getComponent<RefFollower>()->mate = &mate.addComponent<RangedBag>();
            // One frame with the reference intact, then one after the removal, so the fault comes
            // from a target that did exist and not from a field never set.
            frames(1);
            scene().destroy(mate);
            frames(1);
        }
        // A spawned copy, and one made in code, carry the field's name too.
        scene().instantiate(*follower).setName(Name("Copy"));
        make("Made").addComponent<RefFollower>().mate = follower->getComponent<RefFollower>()->mate;
        // The faulty reference is followed in both frames, yet each object may log its line only
        // once; a second frame is needed to show that repeats are held back.
        frames(2);
        for (const char* who : {"Follower", "Copy"})
            EXPECT_EQ(log.count(fmt::format("RefFollower on \"{}\" (frame): {}", who, k.fault)), 1) << who << "\n" << dump(log);
        // Three in total: Follower, Copy and Made, the last of which is counted only here.
        EXPECT_EQ(linesAt(log, LogLevel::Error, "RefFollower.mate: "), 3) << dump(log);
    }
}

}  // namespace
}  // namespace rl::test

// Describing a component: its designer fields come back as the scene file gave them, its
// run-time state beside them, and a describe that follows a stale reference spoils only its
// own entry.
#include <cmath>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/scene/fields.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

// Registered without designer fields, so hits can show up only under "state" and never under
// "fields".
class DescribeMate : public Component {
public:
    int hits = 0;
    void describeState(nlohmann::json& out) const override { out["hits"] = hits; }
};
RL_COMPONENT(DescribeMate)

// One designer field of each kind a scene file can set.
class DescribeBag : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec3 offset{0.0f};
    Quat turn{1, 0, 0, 0};
    std::vector<float> steps;
    std::vector<bool> switches;
    ObjectRef target;
    Ref<DescribeMate> mate;
    PrefabRef spawn;
    ObjectRef empty;
};
// A member has to be listed here to count as a designer field. A new one also needs a value in
// describe.json, since the first test compares the number of fields described with the number
// given in the file.
RL_COMPONENT(DescribeBag, RL_FIELDS(flag, count, speed, label, offset, turn, steps, switches, target, mate, spawn, empty))

// Its state follows a reference that is never set: a missing-reference fault.
class DescribeFaulty : public Component {
public:
    // Left out of the registration, so no scene file can set it and describeState() is certain to
    // fail.
    ObjectRef gone;
    void describeState(nlohmann::json& out) const override { out["name"] = gone->name(); }
};
RL_COMPONENT(DescribeFaulty)

class Describe : public EngineFixture {
protected:
    // Reads the raw file again, so the expected values live in one place. The Holder must stay the
    // third object in describe.json, with its components in the order the tests index them.
    nlohmann::json fileEntry(int index) const {
        std::ifstream in(engineScenes() / "describe.json");
        return nlohmann::json::parse(in)["objects"][2]["components"][index];
    }
    nlohmann::json holder() {
        engine().loadSceneFile(engineScenes() / "describe.json");
        SceneObject* o = scene().find("Holder");
        // A function that returns a value cannot use the ASSERT macros, so a missing object is
        // reported here and the caller gets a null JSON value.
        EXPECT_NE(o, nullptr);
        nlohmann::json out;
        if (o) o->describe(out);
        return out;
    }
};

TEST_F(Describe, DesignerFieldsComeBackAsTheSceneFileGaveThem) {
    const nlohmann::json d = holder();
    ASSERT_EQ(d["components"].size(), 3u);
    const nlohmann::json& bag = d["components"][0];
    EXPECT_EQ(bag["class"], "DescribeBag");
    nlohmann::json given = fileEntry(0);
    // The file names the class under "type" while a description gives it under "class", which is
    // checked separately above.
    given.erase("type");
    for (auto it = given.begin(); it != given.end(); ++it) {
        SCOPED_TRACE(it.key());
        if (it.key() == "turn") continue;  // Euler angles come back through a quaternion
        EXPECT_EQ(bag["fields"][it.key()], it.value());
    }
    const nlohmann::json& turn = bag["fields"]["turn"];
    ASSERT_EQ(turn.size(), 3u);
    EXPECT_NEAR(turn[0].get<double>(), 30, 1e-3);
    EXPECT_NEAR(turn[1].get<double>(), 0, 1e-3);
    // The loop proves that each field given is described; equal counts prove that no other field
    // is.
    EXPECT_EQ(bag["fields"].size(), given.size()) << "every designer field, no more";
}

TEST_F(Describe, AnObjectGivesItsPoseFlagsAndEachComponentWithItsState) {
    const nlohmann::json d = holder();
    EXPECT_EQ(d["path"], "Holder");
    EXPECT_EQ(d["tag"], "Watched");
    EXPECT_EQ(d["active"], true);
    EXPECT_EQ(d["position"], nlohmann::json::array({1, 2, 3}));
    EXPECT_NEAR(d["rotation"][1].get<double>(), 90, 1e-3);
    // [w, x, y, z] of a quarter turn about the vertical.
    EXPECT_NEAR(d["quaternion"][0].get<double>(), std::sqrt(0.5), 1e-6);
    // Index 2 is y. A turn of 90 degrees stores the cosine and sine of half the angle, 45 degrees,
    // so w and y are both the square root of 0.5.
    EXPECT_NEAR(d["quaternion"][2].get<double>(), std::sqrt(0.5), 1e-6);
    const nlohmann::json& mate = d["components"][1];
    // A disabled component is still described, state included.
    EXPECT_EQ(mate["enabled"], false);
    EXPECT_EQ(mate["state"], (nlohmann::json{{"hits", 0}}));
}

TEST_F(Describe, AStaleReferenceSpoilsOnlyItsOwnEntryAndAGoneTargetReadsNull) {
    engine().loadSceneFile(engineScenes() / "describe.json");
    SceneObject* holder = scene().find("Holder");
    ASSERT_NE(holder, nullptr);
    // Removes the object that the Holder's target refers to, while its mate stays alive to show
    // that the neighbouring field is untouched.
    scene().destroy(*scene().find("World/Spot"));
    frames(1);
    nlohmann::json d;
    holder->describe(d);
    EXPECT_TRUE(d["components"][0]["fields"]["target"].is_null()) << "the removed target";
    EXPECT_EQ(d["components"][0]["fields"]["mate"], "Mate");
    const nlohmann::json& faulty = d["components"][2];
    EXPECT_EQ(faulty["class"], "DescribeFaulty");
    EXPECT_TRUE(faulty.contains("error")) << faulty.dump();
    // The error stands in place of the state, so a reader never gets a half-filled one.
    EXPECT_FALSE(faulty.contains("state"));
}

TEST(ShortestFloat, ReadsBackAsTheSameFloat) {
    // 16777217 is the first whole number a float cannot hold and becomes 16777216; the last two
    // values are the largest float and the smallest normal one. The comparison is exact.
    for (float f : {0.1f, 1e-5f, -3.25f, 16777217.0f, 3.4028235e38f, 1.17549435e-38f}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(static_cast<float>(shortest(f).get<double>()), f);
    }
    // JSON has no way to write infinity, so null stands for it.
    EXPECT_TRUE(shortest(std::numeric_limits<float>::infinity()).is_null());
}

}  // namespace
}  // namespace rl::test

// Changing a running scene from outside (what the window's inspector does): a value is checked
// as the loader checks a file's, waits for the next frame, and a change whose target went
// meanwhile is dropped with its reason.
#include "engine/scene/live_edit.h"

#include <string>
#include <vector>

#include "engine/scene/fields.h"
#include "engine_fixture.h"

namespace rl::test {
namespace {

// Has no behaviour; it gives the `mate` reference something to point at and the enable switch
// something to turn off.
class LiveMate : public Component {};
RL_COMPONENT(LiveMate)

class LiveBag : public Component {
public:
    int count = 0;
    float speed = 0;
    std::string label;
    ObjectRef target;
    Ref<LiveMate> mate;
    PrefabRef spawn;
    // Final values alone could not tell whether a change landed before or after the step; this
    // list can. It is not among the registered fields, so edits cannot reach it.
    std::vector<int> seen;  // the count each frame's step saw
    void frame() override { seen.push_back(count); }
};
RL_COMPONENT(LiveBag, RL_FIELDS(count, speed, label, target, mate, spawn), RL_RANGE(count, 0, 500))

class LiveEditing : public EngineFixture {
protected:
    // LiveEdits is built from the engine's content, so it can only be made once the base has set
    // the engine up. It is added before the ASSERT, so TearDown has a system to remove even when
    // Holder is missing and the test body is skipped.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().loadSceneFile(engineScenes() / "live_edit.json");
        frames(1);
        edits_.emplace(engine().content());
        engine().addSystem(*edits_);
        holder_ = scene().find("Holder");
        ASSERT_NE(holder_, nullptr);
        bag_ = holder_->getComponent<LiveBag>();
    }
    // The engine refers to the object inside edits_, so it is taken out before the engine is torn
    // down.
    void TearDown() override {
        engine().removeSystem(*edits_);
        EngineFixture::TearDown();
    }
    LiveEdits& edits() { return *edits_; }

    std::optional<LiveEdits> edits_;
    SceneObject* holder_ = nullptr;
    LiveBag* bag_ = nullptr;
};

TEST_F(LiveEditing, ChangesWaitForTheNextFrameThenHoldBeforeItsSteps) {
    // findByPath is used because scene().find passes over inactive objects, as the check on
    // World/Spot further down shows.
    SceneObject* hidden = findByPath(scene(), "World/Hidden");
    ASSERT_NE(hidden, nullptr) << "an inactive object is found by its path";
    LiveMate* second = holder_->getComponents<LiveMate>().at(0);
    // Values are given as typed text. Names, paths and plain strings may stand without quotes,
    // although "typed bare" is not valid JSON, and null empties a reference.
    const std::vector<std::pair<const char*, const char*>> fields = {{"count", "42"},         {"speed", "2.5"},
                                                                     {"label", "typed bare"}, {"target", "World/Hidden"},
                                                                     {"mate", "null"},        {"spawn", "Crate"}};
    for (const auto& [field, text] : fields) EXPECT_EQ(edits().setField(*bag_, field, text), "") << field;
    EXPECT_EQ(edits().setPose(*holder_, PoseField::Position, "[1, 2, 3]"), "");
    EXPECT_EQ(edits().setPose(*holder_, PoseField::Rotation, "[0, 90, 0]"), "");
    EXPECT_EQ(edits().setActive(*scene().find("World/Spot"), false), "");
    EXPECT_EQ(edits().setEnabled(*second, false), "");
    EXPECT_EQ(edits().setTimeScale("0.25"), "");
    // Six fields, two pose parts, the object's switch, the component's switch and the time scale
    // make 11.
    EXPECT_EQ(edits().pending(), 11u);

    // Nothing changes between frames.
    EXPECT_EQ(bag_->count, 3);
    EXPECT_EQ(bag_->label, "a");
    EXPECT_TRUE(near(holder_->localPosition(), {0, 0, 0}));

    frames(1);
    // Reads what the step itself recorded: 42 here means the change was made before the
    // component's frame ran.
    EXPECT_EQ(bag_->seen.back(), 42) << "the frame's own step sees the change";
    EXPECT_FLOAT_EQ(bag_->speed, 2.5f);
    EXPECT_EQ(bag_->label, "typed bare");
    EXPECT_EQ(bag_->target.get(), hidden);
    EXPECT_EQ(bag_->mate.get(), nullptr);
    ASSERT_NE(bag_->spawn, nullptr);
    EXPECT_EQ(bag_->spawn->name, "Crate");
    EXPECT_TRUE(near(holder_->localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(holder_->localEulerAngles(), {0, 90, 0}, 1e-3f));
    EXPECT_EQ(scene().find("World/Spot"), nullptr) << "switched off";
    EXPECT_FALSE(second->enabled());
    EXPECT_FLOAT_EQ(clock().timeScale(), 0.25f);
    EXPECT_EQ(edits().pending(), 0u);
    EXPECT_TRUE(edits().lastFaults().empty());
    // The reference comes back as the object's path, the same text that set it, though the object
    // is inactive.
    EXPECT_EQ(LiveEdits::fieldValue(*bag_, "target"), "World/Hidden") << "written back as a scene file gives it";
}

TEST_F(LiveEditing, RefusedValuesSayWhyAndChangeNothing) {
    struct Case {
        const char* field;  // "position" for the pose
        const char* text;
        const char* says;
    };
    // Each row fails a different check. 5000 is a whole number but outside the registered range,
    // 1.5 is not whole, and "{" does not parse. 1e39 is a valid JSON number but beyond a float's
    // largest value, about 3.4e38. In "/position/1" the index counts from 0, so it names y.
    const std::vector<Case> cases = {
        {"count", "5000", "LiveBag.count: must be between 0 and 500, got 5000"},
        {"count", "\"many\"", "LiveBag.count expects"},
        {"count", "1.5", "LiveBag.count expects"},
        {"count", "{", "is not a value a scene file could give"},
        {"speed", "1e39", "LiveBag.speed: 1e+39 is out of range for a number field"},
        {"target", "World/Nowhere", "no object has the path \"World/Nowhere\""},
        {"mate", "World/Spot", "has no LiveMate"},
        {"spawn", "../outside", "a prefab name cannot contain"},
        {"spawn", "NoSuchPrefab", "NoSuchPrefab"},
        {"wings", "1", "LiveBag has no field \"wings\""},
        {"position", "[1, 2]", "Holder: /position: expected a list of 3 numbers"},
        {"position", "[0, 1e10, 0]", "Holder: /position/1: 10000000000.0 is out of range"},
        {"timeScale", "-1", "the time scale must be a number from 0 to 100"},
        {"timeScale", "1000", "the time scale must be a number from 0 to 100"},
        {"timeScale", "fast", "is not a value a scene file could give"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.text);
        const std::string field = c.field;
        // "position" and "timeScale" are not fields of LiveBag; they only choose which setter gets
        // the text.
        const std::string why = field == "position"    ? edits().setPose(*holder_, PoseField::Position, c.text)
                                : field == "timeScale" ? edits().setTimeScale(c.text)
                                                       : edits().setField(*bag_, c.field, c.text);
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        // A refused value must not wait in the queue, or the next frame would apply it.
        EXPECT_EQ(edits().pending(), 0u);
    }
    // Refused outright (a session being recorded), even what would suit.
    edits().refuseChanges("recording");
    // Every one of these would be accepted otherwise, so the answer shows that the refusal comes
    // first. Each setter hands back the text given to refuseChanges.
    EXPECT_EQ(edits().setField(*bag_, "count", "4"), "recording");
    EXPECT_EQ(edits().setPose(*holder_, PoseField::Scale, "[2, 2, 2]"), "recording");
    EXPECT_EQ(edits().setActive(*holder_, false), "recording");
    EXPECT_EQ(edits().setEnabled(*bag_, false), "recording");
    EXPECT_EQ(edits().setTimeScale("0"), "recording");
    EXPECT_EQ(edits().pending(), 0u);

    // Runs the frame in which anything wrongly queued would take effect, then compares with the
    // values the scene was loaded with.
    frames(1);
    EXPECT_EQ(bag_->count, 3);
    EXPECT_FLOAT_EQ(bag_->speed, 1);
    EXPECT_TRUE(holder_->activeSelf());
    EXPECT_TRUE(bag_->enabled());
    EXPECT_EQ(bag_->target.get(), scene().find("World/Spot"));
    EXPECT_EQ(bag_->mate.get(), scene().find("Mate")->getComponent<LiveMate>());
    EXPECT_TRUE(near(holder_->localPosition(), {0, 0, 0}));
    EXPECT_FLOAT_EQ(clock().timeScale(), 1);
}

TEST_F(LiveEditing, AChangeWhoseTargetWentMeanwhileIsDropped) {
    LogCapture log;
    // The object changed is removed before the frame.
    ASSERT_EQ(edits().setField(*bag_, "count", "7"), "");
    // The edit was accepted while the object existed, so the fault can only be found when the
    // change falls due. Removal itself waits for the end of the frame, but the edit is dropped
    // already.
    scene().destroy(*holder_);
    frames(1);
    ASSERT_EQ(edits().lastFaults().size(), 1u);
    EXPECT_EQ(edits().lastFaults()[0], "count: not set, its object is gone");
    EXPECT_EQ(linesAt(log, LogLevel::Warn, "live edit: count: not set, its object is gone"), 1) << dump(log);

    // A reference's object is removed before the frame: the reference is not pointed at it.
    LiveBag& other = scene().find("Mate")->addComponent<LiveBag>();
    // Holder is gone, and holder_ and bag_ with it, so from here on the test uses a new LiveBag on
    // another object.
    frames(1);
    ASSERT_EQ(edits().setField(other, "target", "World/Hidden"), "");
    scene().destroy(*findByPath(scene(), "World/Hidden"));
    frames(1);
    // One again and not two: the list no longer holds the fault from the earlier frame.
    ASSERT_EQ(edits().lastFaults().size(), 1u);
    EXPECT_NE(edits().lastFaults()[0].find("no object has the path \"World/Hidden\""), std::string::npos)
        << edits().lastFaults()[0];
    // wasSet stays true for a reference whose target was removed, so false proves that it was
    // never pointed at the object at all.
    EXPECT_FALSE(other.target.wasSet());
}

}  // namespace
}  // namespace rl::test

// Trigger volumes: entry and exit, told to the components of both objects, once per entry,
// for every kind of collider that can come in.
#include <string>
#include <vector>

#include "engine/scene/register.h"
#include "physics_fixture.h"

namespace rl::test {
namespace {

std::vector<std::string>& events() {
    static std::vector<std::string> e;
    return e;
}

// Writes "Object.enter(Other)" / "Object.exit(Other)" for every trigger event it is told.
class TriggerProbe : public Component {
public:
    std::string tag;  // tells two probes on one object apart
    void triggerEnter(Collider& other) override { events().push_back(object().name() + tag + ".enter(" + other.object().name() + ")"); }
    void triggerExit(Collider& other) override { events().push_back(object().name() + tag + ".exit(" + other.object().name() + ")"); }
};
RL_COMPONENT(TriggerProbe)

// Switches its own object off when something enters.
class SwitchOffOnEntry : public Component {
public:
    void triggerEnter(Collider&) override { object().setActive(false); }
};
RL_COMPONENT(SwitchOffOnEntry)

// Walks its character controller along +Z at `speed`, with gravity.
class ZWalker : public Component {
public:
    float speed = 4;
    void frame() override {
        auto* cc = getComponent<CharacterController>();
        const float dt = gameClock().deltaTime();
        cc->move(Vec3(0, -1, speed) * dt);
    }
};
RL_COMPONENT(ZWalker)

class TriggerTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        events().clear();
    }
    // A 2 × 2 × 2 trigger volume with a probe.
    BoxCollider& volume(const std::string& name, Vec3 position, Vec3 size = {2, 2, 2}) {
        BoxCollider& b = box(name, position, size);
        b.isTrigger = true;
        b.object().addComponent<TriggerProbe>();
        return b;
    }
};

using Events = std::vector<std::string>;

TEST_F(TriggerTest, AWalkingCharacterEntersAndLeavesOnceTellingBothObjects) {
    floor();
    BoxCollider& gate = volume("Gate", {0, 1, 5});
    auto& second = gate.object().addComponent<TriggerProbe>();
    second.tag = "#2";
    gate.object().addComponent<TriggerProbe>().setEnabled(false);  // switched off: told nothing
    CharacterController& cc = capsule("Walker", {0, 0, 0});
    cc.object().addComponent<TriggerProbe>();
    cc.object().addComponent<ZWalker>();
    frames(60 * 3);  // 12 units: through the gate and out
    EXPECT_EQ(events(), (Events{"Gate.enter(Walker)", "Gate#2.enter(Walker)", "Walker.enter(Gate)", "Gate.exit(Walker)",
                                "Gate#2.exit(Walker)", "Walker.exit(Gate)"}));
}

TEST_F(TriggerTest, AFallingBodyEntersAndLeavesOnce) {
    volume("Zone", {0, 5, 0}, {4, 1, 4});
    Rigidbody& rb = body("Ball", {0, 10, 0});
    rb.object().addComponent<TriggerProbe>();
    std::vector<float> heights;  // where the ball was when each event came
    for (int i = 0; i < 100 && events().size() < 4; ++i) {
        const std::size_t before = events().size();
        steps(1);
        if (events().size() != before) heights.push_back(rb.object().position().y);
    }
    EXPECT_EQ(events(), (Events{"Zone.enter(Ball)", "Ball.enter(Zone)", "Zone.exit(Ball)", "Ball.exit(Zone)"}));
    ASSERT_EQ(heights.size(), 2u);
    EXPECT_LE(heights[0], 6.0f);  // the ball's bottom below the zone's top (5.5)
    EXPECT_GE(heights[0], 5.5f);
    EXPECT_LE(heights[1], 4.0f);  // its top below the zone's bottom (4.5)
    EXPECT_GE(heights[1], 3.5f);
}

TEST_F(TriggerTest, StaticAndKinematicCollidersMovedInFireItToo) {
    struct Case {
        const char* what;
        void (*add)(SceneObject&);
    };
    const Case cases[] = {
        {"static box", [](SceneObject& o) { o.addComponent<BoxCollider>(); }},
        {"static mesh", [](SceneObject& o) {
             auto& m = o.addComponent<MeshCollider>();
             m.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}};
             m.triangles = {0, 1, 2};
         }},
        {"kinematic body", [](SceneObject& o) {
             o.addComponent<SphereCollider>();
             o.addComponent<Rigidbody>().isKinematic = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        volume("Zone", kZero3);
        SceneObject& thing = make("Thing", {10, 0, 0});
        c.add(thing);
        steps(2);
        EXPECT_TRUE(events().empty());
        thing.setPosition({0.5f, 0, 0});
        steps(1);
        EXPECT_EQ(events(), (Events{"Zone.enter(Thing)"}));
        steps(3);  // staying inside is no new entry
        EXPECT_EQ(events().size(), 1u);
        thing.setPosition({10, 0, 0});
        steps(1);
        EXPECT_EQ(events(), (Events{"Zone.enter(Thing)", "Zone.exit(Thing)"}));
    }
}

TEST_F(TriggerTest, AColliderSwitchedOffOrRemovedInsideIsForgottenWithoutAnExit) {
    volume("Zone", kZero3);
    BoxCollider& crate = box("Crate", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    crate.object().addComponent<TriggerProbe>();
    steps(1);
    ASSERT_EQ(events(), (Events{"Zone.enter(Crate)", "Crate.enter(Zone)"}));
    events().clear();

    crate.setEnabled(false);
    steps(2);
    EXPECT_TRUE(events().empty());
    crate.setEnabled(true);  // back inside: a new entry
    steps(1);
    EXPECT_EQ(events(), (Events{"Zone.enter(Crate)", "Crate.enter(Zone)"}));
    events().clear();

    scene().destroy(crate.object());
    steps(3);
    EXPECT_TRUE(events().empty());
}

TEST_F(TriggerTest, AnEntryStepThatSwitchesItsObjectOffEndsWhatWasStillToBeTold) {
    volume("Zone", kZero3);
    SceneObject& thing = make("Thing", {0, 0, 0});
    thing.addComponent<SwitchOffOnEntry>();
    thing.addComponent<BoxCollider>();
    thing.addComponent<TriggerProbe>();
    steps(1);
    EXPECT_EQ(events(), (Events{"Zone.enter(Thing)"}));
    EXPECT_FALSE(thing.activeSelf());
    steps(2);
    EXPECT_EQ(events().size(), 1u);
}

TEST_F(TriggerTest, TriggersIgnoreEachOtherAndTheirOwnThing) {
    BoxCollider& zone = volume("Zone", kZero3);
    zone.object().addComponent<SphereCollider>();  // a solid part of the zone's own object
    volume("Other", {1.6f, 0, 0});                 // overlaps the zone, clear of its solid part
    // A pick-up radius under a walker, and the walker under a trigger of its own.
    CharacterController& cc = capsule("Walker", {10, 0, 0});
    BoxCollider& reach = volume("Reach", {10, 1, 0}, {3, 3, 3});
    reach.object().setParent(&cc.object());
    BoxCollider& aura = volume("Aura", {10, 1, 0}, {3, 3, 3});
    cc.object().setParent(&aura.object());
    steps(3);
    EXPECT_TRUE(events().empty());
}

TEST_F(TriggerTest, ASwitchedOffTriggerTellsNothingAndStartsAfreshWhenBack) {
    BoxCollider& zone = volume("Zone", kZero3);
    box("Crate", kZero3, {0.5f, 0.5f, 0.5f});
    zone.setEnabled(false);
    steps(2);
    EXPECT_TRUE(events().empty());
    zone.setEnabled(true);
    steps(1);
    EXPECT_EQ(events(), (Events{"Zone.enter(Crate)"}));
    zone.object().setActive(false);
    steps(1);
    zone.object().setActive(true);
    steps(1);
    EXPECT_EQ(events(), (Events{"Zone.enter(Crate)", "Zone.enter(Crate)"}));
}

TEST_F(TriggerTest, AMovingTriggerOnABodyNoticesWhatItFallsInto) {
    box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& drop = make("Drop", {0, 3, 0});
    auto& s = drop.addComponent<SphereCollider>();
    s.isTrigger = true;
    drop.addComponent<Rigidbody>();
    drop.addComponent<TriggerProbe>();
    steps(60);  // falls through the ground: a trigger does not collide
    EXPECT_LT(drop.position().y, -1.0f);
    EXPECT_EQ(events(), (Events{"Drop.enter(Ground)", "Drop.exit(Ground)"}));
}

}  // namespace
}  // namespace rl::test

// Scene objects: transforms in a hierarchy, lookups by name, path and tag, and spawning copies.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace rl::test {
namespace {

// Empty on purpose: it only has to exist as a component that a Ref can point at, once inside the
// copied template and once outside it.
class ObjLinkee : public Component {};
RL_COMPONENT(ObjLinkee)

// Designer references of every kind, for checking how a copy re-points them.
class ObjLinker : public Component {
public:
    // The three object references cover the three cases a copy has to tell apart: the template's
    // top, an object below it, and an object that is not part of it.
    ObjectRef self, child, outside;
    Ref<ObjLinkee> childPart, outsidePart;
    // Mixes references into and out of the template, so they have to be sorted out element by
    // element and keep their order.
    std::vector<ObjectRef> list;
    int ammo = 0;
};
// The copy test below fills each field listed here and looks for it again in the spawned
// component.
RL_COMPONENT(ObjLinker, RL_FIELDS(self, child, outside, childPart, outsidePart, list, ammo))

using Objects = EngineFixture;

// --- transforms ---

TEST_F(Objects, WorldPoseComposesPositionRotationAndScaleDownAParentChain) {
    SceneObject& a = make("A");
    a.setLocalPosition({1, 0, 0});
    a.setLocalEulerAngles({0, 90, 0});
    a.setLocalScale({2, 2, 2});
    SceneObject& b = make("B", &a);
    b.setLocalPosition({0, 0, 1});
    b.setLocalEulerAngles({0, 90, 0});
    b.setLocalScale({0.5f, 0.5f, 0.5f});
    SceneObject& c = make("C", &b);
    // B stands at (1 + 2, 0, 0) = (3, 0, 0) with a half turn and scale 2 * 0.5 = 1. C's offset (0,
    // 1, 1) becomes (0, 1, -1) under that turn, which puts C at (3, 1, -1).
    c.setLocalPosition({0, 1, 1});

    struct Case {
        SceneObject* o;
        Vec3 position, forward, scale;
    };
    // A turns B's offset (0, 0, 2 after scaling) towards +X; B adds its own half turn, so C's
    // offset (0, 1, 1) points back along -Z at a net scale of 1.
    const Case cases[] = {
        {&a, {1, 0, 0}, {1, 0, 0}, {2, 2, 2}},
        {&b, {3, 0, 0}, {0, 0, -1}, {1, 1, 1}},
        {&c, {3, 1, -1}, {0, 0, -1}, {1, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.o->name());
        EXPECT_TRUE(near(k.o->position(), k.position));
        EXPECT_TRUE(near(k.o->forward(), k.forward));
        EXPECT_TRUE(near(k.o->lossyScale(), k.scale));
        // Mapping the local origin must give the same point as position(), so two routes to the
        // world pose are held against each other.
        EXPECT_TRUE(near(k.o->transformPoint({0, 0, 0}), k.position));
    }
    EXPECT_TRUE(sameRot(c.rotation(), fromEuler(0, 180, 0)));
    EXPECT_TRUE(near(c.inverseTransformPoint({3, 1, 0}), {0, 0, -1}));  // C faces -Z: a point behind it in the world
    // World writes land in the right local pose under the turned, scaled parents.
    c.setPosition({3, 1, -3});
    // From B at (3, 0, 0) the new world point is (0, 1, -3) away; undoing B's half turn makes that
    // (0, 1, 3), and the net scale of 1 leaves it as it is.
    EXPECT_TRUE(near(c.localPosition(), {0, 1, 3}));
    c.setRotation(kIdentity);
    // B faces 180 degrees around, so C needs another 180 in its local rotation to come out
    // unturned in the world.
    EXPECT_TRUE(sameRot(c.localRotation(), fromEuler(0, 180, 0)));
}

TEST_F(Objects, ReparentingKeepsTheWorldPoseUnlessToldOtherwise) {
    struct Case {
        const char* what;
        Vec3 parentPosition, parentEuler;
        // One number for all three axes. Under an uneven scale a turned child could need a shear,
        // which position, rotation and scale cannot express, and its world pose could not be kept
        // exactly.
        float parentScale;
        bool keepWorldPose;
    };
    const Case cases[] = {
        {"under a moved, turned, scaled parent", {5, -1, 2}, {0, 45, 0}, 2, true},
        {"under a tilted and rolled parent", {0, 3, 0}, {30, -60, 15}, 0.5f, true},
        {"keeping the local pose instead", {5, -1, 2}, {0, 45, 0}, 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject& parent = make("Parent");
        parent.setLocalPosition(k.parentPosition);
        parent.setLocalEulerAngles(k.parentEuler);
        parent.setLocalScale(Vec3(k.parentScale));
        SceneObject& o = make("Mover");
        o.setLocalPosition({2, 3, 4});
        o.setLocalEulerAngles({10, 20, 30});
        o.setLocalScale({1.5f, 1.5f, 1.5f});
        // Mover has no parent yet, so these are the values it must still show after the move. They
        // are copied here because setParent rewrites the local pose they come from.
        const Vec3 worldPos = o.position();
        const Quat worldRot = o.rotation();

        o.setParent(&parent, k.keepWorldPose);
        ASSERT_EQ(o.parent(), &parent);
        if (k.keepWorldPose) {
            EXPECT_TRUE(near(o.position(), worldPos));
            EXPECT_TRUE(sameRot(o.rotation(), worldRot));
            // The local scale has to make up for the parent's: under a scale of 2 it becomes 0.75,
            // under 0.5 it becomes 3, and the world scale stays 1.5 in both cases.
            EXPECT_TRUE(near(o.lossyScale(), {1.5f, 1.5f, 1.5f}));
            // And back to the top keeps it again.
            o.setParent(nullptr);
            // The last setParent call leaves its second argument out, so this also shows that
            // keeping the world pose is the default.
            EXPECT_TRUE(near(o.position(), worldPos));
            EXPECT_TRUE(sameRot(o.rotation(), worldRot));
            EXPECT_TRUE(near(o.localScale(), {1.5f, 1.5f, 1.5f}));
        } else {
            // With the flag false the local numbers stay as they were and the object jumps in the
            // world, to wherever the parent's pose carries them.
            EXPECT_TRUE(near(o.localPosition(), {2, 3, 4}));
            EXPECT_TRUE(near(o.position(), parent.transformPoint({2, 3, 4})));
            // The parent's rotation stands on the left: the local turn is applied first and the
            // parent's on top of it.
            EXPECT_TRUE(sameRot(o.rotation(), parent.rotation() * fromEuler(10, 20, 30)));
        }
        // Each round makes its own Parent and Mover, so the scene is emptied first. The references
        // from this round must not be used after this.
        scene().clear();
    }
}

// Putting B under itself or A under its own child would close a loop in the hierarchy, and a walk
// up or down it would not end. Each attempt must log one error and leave the parents as they were.
TEST_F(Objects, ParentingUnderItsOwnDescendantIsRefused) {
    LogCapture log;
    SceneObject& a = make("A");
    SceneObject& b = make("B", &a);
    b.setParent(&b);
    a.setParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_EQ(linesAt(log, LogLevel::Error), 2) << dump(log);
}

// The world pose of an object is cached; every change above it must reach it, also when it was
// read (and cached) before the change, and also through objects in between that were not read.
TEST_F(Objects, CachedWorldPoseFollowsChangesAboveItAfterItWasRead) {
    struct Case {
        const char* what;
        // A plain function pointer, which lambdas without captures convert to. A change can
        // therefore act only on the three objects handed to it.
        void (*change)(SceneObject& top, SceneObject& middle, SceneObject& spare);
        Vec3 leafPosition;  // leaf sits at local (0, 0, 1) under middle at local (0, 0, 1) under top
    };
    // Untouched, the leaf is at (0, 0, 2). Turning Top by 90 degrees swings that to (2, 0, 0),
    // scaling it by 3 gives (0, 0, 6), and moving Middle to (0, 1, 0) leaves just the leaf's own
    // step along Z, so (0, 1, 1).
    const Case cases[] = {
        {"top moved", [](SceneObject& t, SceneObject&, SceneObject&) { t.setLocalPosition({10, 0, 0}); }, {10, 0, 2}},
        {"top moved by a world write", [](SceneObject& t, SceneObject&, SceneObject&) { t.setPosition({0, 5, 0}); }, {0, 5, 2}},
        {"top turned", [](SceneObject& t, SceneObject&, SceneObject&) { t.setLocalEulerAngles({0, 90, 0}); }, {2, 0, 0}},
        {"top scaled", [](SceneObject& t, SceneObject&, SceneObject&) { t.setLocalScale({3, 3, 3}); }, {0, 0, 6}},
        {"middle moved", [](SceneObject&, SceneObject& m, SceneObject&) { m.setLocalPosition({0, 1, 0}); }, {0, 1, 1}},
        {"top put under a moved object",
         [](SceneObject& t, SceneObject&, SceneObject& s) {
             // Spare is moved before Top goes under it, and false keeps Top's local pose at the
             // origin. The leaf then ends at 7 + 1 + 1 = 9 along Z.
             s.setLocalPosition({0, 0, 7});
             t.setParent(&s, false);
         },
         {0, 0, 9}},
        {"middle read, then top moved twice",
         [](SceneObject& t, SceneObject& m, SceneObject&) {
             // Middle is read at x = 1 between the two moves. The leaf has to end at x = 2, so the
             // second move must count for it although it was not read after the first.
             t.setLocalPosition({1, 0, 0});
             (void)m.position();  // cleans middle, leaves the leaf marked
             t.setLocalPosition({2, 0, 0});
         },
         {2, 0, 2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SceneObject& top = make("Top");
        SceneObject& middle = make("Middle", &top);
        middle.setLocalPosition({0, 0, 1});
        SceneObject& leaf = make("Leaf", &middle);
        leaf.setLocalPosition({0, 0, 1});
        SceneObject& spare = make("Spare");
        // Without this read the change would meet a pose that was never computed, and the test
        // would pass even if cached poses were never renewed.
        ASSERT_TRUE(near(leaf.position(), {0, 0, 2}));  // read: now cached
        (void)leaf.localToWorld();

        k.change(top, middle, spare);
        EXPECT_TRUE(near(leaf.position(), k.leafPosition));
        // Position, matrix and point mapping are asked one by one, so a stale value behind any of
        // them shows up.
        EXPECT_TRUE(near(transformPoint(leaf.localToWorld(), {0, 0, 0}), k.leafPosition));
        EXPECT_TRUE(near(leaf.transformPoint({0, 0, 0}), k.leafPosition));
        scene().clear();
    }
}

// The expected angles come from 3-4-5 triangles: the target (3, 0, 4) is 5 away, so forward is
// (0.6, 0, 0.8) and the yaw is atan2(3, 4), about 36.87 degrees. A target 3 above gives the same
// angle as a negative pitch, read back as about 323.13.
TEST_F(Objects, LookAtPointsForwardAtTheTargetInTheLeftHandedYUpWorld) {
    struct Case {
        Vec3 target;
        Vec3 forward, right, up;
        float pitch, yaw;  // read back as Euler angles in [0, 360)
    };
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 0, 0},
        {{5, 0, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, 0, 90},  // a right turn seen from above
        {{0, 0, -5}, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, 0, 180},
        {{-5, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, 0, 270},
        {{3, 0, 4}, {0.6f, 0, 0.8f}, {0.8f, 0, -0.6f}, {0, 1, 0}, 0, 36.8699f},  // right = (f.z, 0, -f.x)
        {{0, 3, 4}, {0, 0.6f, 0.8f}, {1, 0, 0}, {0, 0.8f, -0.6f}, 360 - 36.8699f, 0},  // looking up: negative pitch
        {{0, -3, 4}, {0, -0.6f, 0.8f}, {1, 0, 0}, {0, 0.8f, 0.6f}, 36.8699f, 0},
    };
    SceneObject& eye = make("Eye");
    for (const Case& k : cases) {
        SCOPED_TRACE(str(k.target));
        eye.setRotation(fromEuler(12, 34, 56));  // wherever it looked before must not matter
        eye.lookAt(k.target);
        EXPECT_TRUE(near(eye.forward(), k.forward));
        EXPECT_TRUE(near(eye.right(), k.right));
        EXPECT_TRUE(near(eye.up(), k.up));
        const Vec3 e = eye.eulerAngles();
        // Angles are compared by their difference around the circle. A plain subtraction would
        // call a reading just below 360 wrong where 0 is expected, though the two directions are
        // nearly the same.
        EXPECT_NEAR(std::fabs(deltaAngle(e.x, k.pitch)), 0, 1e-2) << e.x;
        EXPECT_NEAR(std::fabs(deltaAngle(e.y, k.yaw)), 0, 1e-2) << e.y;
        EXPECT_NEAR(std::fabs(deltaAngle(e.z, 0)), 0, 1e-2) << e.z;
    }
}

// The base is yawed by 135 degrees and rolled by 20, so a rotation computed for the world but
// stored as the local one would aim somewhere else and tilt the barrel.
TEST_F(Objects, LookAtFromUnderATurnedParentAimsInWorldSpace) {
    SceneObject& base = make("Turret");
    base.setLocalPosition({10, 0, 0});
    base.setLocalEulerAngles({0, 135, 20});
    SceneObject& barrel = make("Barrel", &base);
    barrel.setLocalPosition({0, 1, 0});
    const Vec3 target{-4, 7, 3};
    barrel.lookAt(target);
    // The aim is measured from the barrel's own world position, which the tilted base has shifted,
    // and not from the base.
    EXPECT_TRUE(near(barrel.forward(), normalizeSafe(target - barrel.position())));
    // With the default up the aim never rolls: right stays level.
    EXPECT_NEAR(barrel.right().y, 0, 1e-4);
    // A local translation moves along the new forward.
    const Vec3 before = barrel.position();
    // No scale is set on either object, so two local units are two world units and the distance
    // can be checked directly.
    barrel.translate({0, 0, 2});
    EXPECT_TRUE(near(barrel.position(), before + 2.0f * barrel.forward()));
}

// --- lookups ---

TEST_F(Objects, LookupsByNameAndTagFindActiveObjectsOnly) {
    SceneObject& shown = make("Crate");
    shown.setTag("Loot");
    SceneObject& hidden = make("Barrel");
    hidden.setTag("Loot");
    hidden.setActive(false);
    SceneObject& shelf = make("Shelf");
    SceneObject& onShelf = make("Box", &shelf);
    onShelf.setTag("Loot");
    shelf.setActive(false);  // the box is active itself, but not in the hierarchy

    EXPECT_EQ(scene().find("Crate"), &shown);
    EXPECT_EQ(scene().find("Barrel"), nullptr);
    EXPECT_EQ(scene().find("Box"), nullptr);
    EXPECT_EQ(scene().find("Shelf/Box"), nullptr);
    EXPECT_EQ(scene().findAllWithTag("Loot"), std::vector<SceneObject*>{&shown});
    EXPECT_EQ(scene().countWithTag("Loot"), 1);

    // Shelf is switched on before Barrel, yet Barrel is expected ahead of Box below: results
    // follow the order of creation, not the order of activation.
    shelf.setActive(true);
    hidden.setActive(true);
    shown.setActive(false);
    EXPECT_EQ(scene().find("Crate"), nullptr);
    EXPECT_EQ(scene().find("Box"), &onShelf);
    EXPECT_EQ(scene().findWithTag("Loot"), &hidden);  // the earliest created among the active ones
    EXPECT_EQ(scene().findAllWithTag("Loot"), (std::vector<SceneObject*>{&hidden, &onShelf}));
}

// A path without a leading slash may start at an object of any depth, and an equal first name does
// not settle the search: each Canvas is a candidate until one of them has the rest of the path.
TEST_F(Objects, PathLookupsWalkChildNames) {
    SceneObject& canvas = make("Canvas");
    SceneObject& over = make("GameOver", &canvas);
    SceneObject& button = make("Retry", &over);
    SceneObject& otherCanvas = make("Canvas");  // a second one, later, with a different child
    SceneObject& pause = make("Pause", &otherCanvas);
    SceneObject& hud = make("Hud");
    // With this one there are three objects called Canvas, and only this one has Ammo below it.
    // "Canvas/Ammo" can be found there, while "/Canvas/Ammo" cannot.
    SceneObject& nested = make("Canvas", &hud);  // not at the top
    SceneObject& nestedChild = make("Ammo", &nested);
    SceneObject& offChild = make("Off", &canvas);
    offChild.setActive(false);

    struct Case {
        const char* path;
        SceneObject* found;
    };
    const Case cases[] = {
        {"Canvas/GameOver", &over},
        {"Canvas/GameOver/Retry", &button},
        {"Canvas/Pause", &pause},  // the first Canvas has no Pause: the second one answers
        {"/Canvas/GameOver", &over},
        {"Canvas/Ammo", &nestedChild},
        {"/Canvas/Ammo", nullptr},  // a leading slash starts at the top only
        {"Hud/Canvas/Ammo", &nestedChild},
        {"Canvas/Missing", nullptr},
        {"Canvas/GameOver/Missing", nullptr},
        {"Canvas/Off", nullptr},
        {"Retry", &button},
    };
    for (const Case& k : cases) EXPECT_EQ(scene().find(k.path), k.found) << k.path;
    // findChild starts below the object it is called on, so the path does not repeat "Canvas".
    EXPECT_EQ(canvas.findChild("GameOver/Retry"), &button);
}

TEST_F(Objects, LookupsFollowRenameAndRetag) {
    SceneObject& o = make("Soldier");
    o.setTag("Enemy");
    SceneObject& inactive = make("Sleeper");
    // Switched off before it is renamed and retagged, so its new name and tag must be in force
    // when it wakes, although no lookup may show it until then.
    inactive.setActive(false);

    o.setName("Corpse");
    o.setTag("Dead");
    inactive.setName("Waker");
    inactive.setTag("Enemy");
    EXPECT_EQ(scene().find("Soldier"), nullptr);
    EXPECT_EQ(scene().find("Corpse"), &o);
    // Soldier has just given up the tag and Sleeper, which took it over, is inactive, so for the
    // moment nobody answers to it.
    EXPECT_EQ(scene().findWithTag("Enemy"), nullptr);
    EXPECT_EQ(scene().findWithTag("Dead"), &o);
    EXPECT_EQ(scene().find("Waker"), nullptr);

    inactive.setActive(true);
    EXPECT_EQ(scene().find("Waker"), &inactive);
    // The name it had before falling asleep must not come back when it is switched on again.
    EXPECT_EQ(scene().find("Sleeper"), nullptr);
    EXPECT_EQ(scene().findWithTag("Enemy"), &inactive);
    EXPECT_TRUE(inactive.compareTag("Enemy"));
}

TEST_F(Objects, RemovedObjectsLeaveTheLookupsAtTheEndOfTheFrame) {
    SceneObject& o = make("Target");
    o.setTag("Enemy");
    SceneObject& child = make("Head", &o);
    // destroy only marks the object. It stays in the scene until the frame ends, so code running
    // later in the same frame still finds it.
    scene().destroy(o);
    EXPECT_TRUE(o.pendingRemoval());
    // Still there for the rest of this frame.
    EXPECT_EQ(scene().find("Target"), &o);
    EXPECT_EQ(scene().findWithTag("Enemy"), &o);
    // Taken after destroy, while both objects still exist. Once the frame has ended both
    // references must read as empty, the child's too, although destroy was called for its parent
    // only.
    const ObjectRef ref(o), childRef(child);
    frames(1);
    EXPECT_EQ(scene().find("Target"), nullptr);
    EXPECT_EQ(scene().find("Target/Head"), nullptr);
    EXPECT_EQ(scene().findWithTag("Enemy"), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(scene().roots().empty());
}

// --- spawning ---

TEST_F(Objects, SpawnedCopyIsNamedAfterItsTemplateWithClone) {
    SceneObject& grunt = make("Grunt");
    grunt.setTag("Enemy");
    grunt.setLayer(9);
    make("Gun", &grunt);
    SceneObject& copy = scene().instantiate(grunt);
    EXPECT_EQ(copy.name(), "Grunt(Clone)");
    EXPECT_EQ(grunt.name(), "Grunt");
    EXPECT_EQ(copy.tag(), Name("Enemy"));
    EXPECT_EQ(copy.layer(), 9);
    ASSERT_EQ(copy.children().size(), 1u);
    EXPECT_EQ(copy.children()[0]->name(), "Gun");  // only the top of the copy is renamed
    EXPECT_EQ(scene().find("Grunt(Clone)"), &copy);
    EXPECT_EQ(scene().find("Grunt(Clone)/Gun"), copy.children()[0]);
    // Template and copy both carry the tag, so spawning raised the count from 1 to 2.
    EXPECT_EQ(scene().countWithTag("Enemy"), 2);
    // The suffix is added to whatever name the source has, so a copy of a copy carries it twice.
    EXPECT_EQ(scene().instantiate(copy).name(), "Grunt(Clone)(Clone)");
}

// References that point into the copied tree have to move to the matching object or component of
// the copy; references out of it must stay where they are. Otherwise a spawned object would steer
// its template, or lose sight of shared objects.
TEST_F(Objects, SpawnedCopyPointsReferencesInsideTheTemplateAtTheCopy) {
    SceneObject& outsider = make("Outsider");
    ObjLinkee& outsidePart = outsider.addComponent<ObjLinkee>();
    SceneObject& tmpl = make("Squad");
    SceneObject& member = make("Member", &tmpl);
    ObjLinkee& memberPart = member.addComponent<ObjLinkee>();
    ObjLinker& link = tmpl.addComponent<ObjLinker>();
    link.self = tmpl;
    link.child = member;
    link.outside = outsider;
    link.childPart = memberPart;
    link.outsidePart = outsidePart;
    link.list = {member, outsider, tmpl};
    link.ammo = 17;  // state set in play travels with the copy

    SceneObject& copy = scene().instantiate(tmpl);
    ObjLinker* c = copy.getComponent<ObjLinker>();
    ASSERT_NE(c, nullptr);
    // If the lookup gave back the template's own component, the inside references would be
    // compared with the wrong object, so this is ruled out first, and likewise for Member below.
    ASSERT_NE(c, &link);
    SceneObject* copiedMember = copy.findChild("Member");
    ASSERT_NE(copiedMember, nullptr);
    ASSERT_NE(copiedMember, &member);

    EXPECT_EQ(c->self.get(), &copy);
    EXPECT_EQ(c->child.get(), copiedMember);
    // A component reference must land on the component of the copied Member, not merely on some
    // component of the same type such as the Outsider's.
    EXPECT_EQ(c->childPart.get(), copiedMember->getComponent<ObjLinkee>());
    EXPECT_EQ(c->outside.get(), &outsider);
    EXPECT_EQ(c->outsidePart.get(), &outsidePart);
    // Ends the test if the list was not copied in full, so the three indexed reads below stay
    // within it.
    ASSERT_EQ(c->list.size(), 3u);
    EXPECT_EQ(c->list[0].get(), copiedMember);
    EXPECT_EQ(c->list[1].get(), &outsider);
    EXPECT_EQ(c->list[2].get(), &copy);
    EXPECT_EQ(c->ammo, 17);
    // The template is untouched.
    EXPECT_EQ(link.self.get(), &tmpl);
    EXPECT_EQ(link.child.get(), &member);
    EXPECT_EQ(link.childPart.get(), &memberPart);
}

// The template sits one unit ahead of a holder at (4, 0, 0) that is turned by 90 degrees and
// scaled by 2, which puts it at (4 + 2, 0, 0) = (6, 0, 0) in the world.
TEST_F(Objects, SpawnedCopyOfAChildKeepsItsWorldPoseOrTakesTheOneGiven) {
    SceneObject& holder = make("Holder");
    holder.setLocalPosition({4, 0, 0});
    holder.setLocalEulerAngles({0, 90, 0});
    holder.setLocalScale({2, 2, 2});
    SceneObject& tmpl = make("Rocket", &holder);
    tmpl.setLocalPosition({0, 0, 1});
    SceneObject& rack = make("Rack");
    rack.setLocalPosition({0, 10, 0});

    // Without a parent or a pose the copy goes to the top of the scene and takes over the
    // template's world pose, including the scale of 2 that came from the holder.
    SceneObject& free = scene().instantiate(tmpl);
    EXPECT_EQ(free.parent(), nullptr);
    EXPECT_TRUE(near(free.position(), {6, 0, 0}));
    EXPECT_TRUE(sameRot(free.rotation(), fromEuler(0, 90, 0)));
    EXPECT_TRUE(near(free.lossyScale(), {2, 2, 2}));

    SceneObject& placed = scene().instantiate(tmpl, Vec3{1, 2, 3}, fromEuler(0, 180, 0));
    EXPECT_TRUE(near(placed.position(), {1, 2, 3}));
    EXPECT_TRUE(sameRot(placed.rotation(), fromEuler(0, 180, 0)));

    // With only a parent given it is the local pose that is kept: (0, 0, 1) under a rack at (0,
    // 10, 0) makes (0, 10, 1), and the holder no longer plays a part.
    SceneObject& racked = scene().instantiate(tmpl, &rack);
    EXPECT_EQ(racked.parent(), &rack);
    EXPECT_TRUE(near(racked.localPosition(), {0, 0, 1}));
    EXPECT_TRUE(near(racked.position(), {0, 10, 1}));

    // A position given together with a parent is still meant in the world, so the result is (1, 2,
    // 3) and not (1, 12, 3).
    SceneObject& rackedAt = scene().instantiate(tmpl, Vec3{1, 2, 3}, kIdentity, &rack);
    EXPECT_EQ(rackedAt.parent(), &rack);
    EXPECT_TRUE(near(rackedAt.position(), {1, 2, 3}));
}

}  // namespace
}  // namespace rl::test

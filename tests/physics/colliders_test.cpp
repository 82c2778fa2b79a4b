// Colliders in the world: following their objects, their active flags, their fields and the
// object's scale.
#include "engine/base/log.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/register.h"
#include "physics_fixture.h"

namespace rl::test {
namespace {

using ColliderTest = PhysicsFixture;

// Moves its object to `to` in its frame step.
class FrameMover : public Component {
public:
    Vec3 to{0.0f};
    // This runs on every frame step, so the object is put back at `to` even if something else has
    // moved it in between.
    void frame() override { object().setPosition(to); }
};
RL_COMPONENT(FrameMover)

std::string firstHit(Vec3 origin, Vec3 direction) {
    RaycastHit hit;
    // Asking for kAllLayers instead of the default mask means no layer hides an object from these
    // tests. A miss becomes the word "nothing", so hits and misses compare alike as strings; no
    // test object may carry that name.
    if (!Physics::raycast(origin, direction, &hit, kInfinity, kAllLayers)) return "nothing";
    return hit.object().name();
}

float distanceTo(Vec3 origin, Vec3 direction) {
    RaycastHit hit;
    // A real hit is never at a negative distance, so -1 makes a comparison fail on a miss instead
    // of reading an unset hit.
    return Physics::raycast(origin, direction, &hit, kInfinity, kAllLayers) ? hit.distance : -1.0f;
}

TEST_F(ColliderTest, AColliderMovedByAFrameStepIsWhereItsObjectIsFromTheNextFrame) {
    BoxCollider& b = box("Crate", {0, 0, 5});
    b.object().addComponent<FrameMover>().to = {10, 0, 5};
    frames(2);  // starts the mover, whose frame step moves the crate; then the next frame begins
    // Both places are checked: a shape left behind would still answer at the old one, and one that
    // lagged would be absent from the new one.
    EXPECT_EQ(firstHit({0, 0, 0}, kForward), "nothing");
    EXPECT_EQ(firstHit({10, 0, 0}, kForward), "Crate");
}

TEST_F(ColliderTest, AColliderFollowsItsParentsMovesAndTurns) {
    SceneObject& carrier = make("Carrier", {0, 0, 0});
    SceneObject& crate = make("Crate", {0, 0, 5}, &carrier);
    crate.addComponent<BoxCollider>().size = {1, 1, 3};  // long along its own Z
    frames(1);
    carrier.setPosition({20, 0, 0});
    carrier.setEulerAngles({0, 90, 0});  // the crate now lies at (25, 0, 0), long along X
    frames(1);
    EXPECT_EQ(firstHit({0, 0, 0}, kForward), "nothing");
    // Turned, the box is 1 unit thick along world Z, so its near face is at z = -0.5, 9.5 from the
    // start. Without the turn it would be 8.5.
    EXPECT_NEAR(distanceTo({25, 0, -10}, kForward), 9.5f, 1e-3);
    // Its 3 units now lie along X, so the near face is at 25 - 1.5 = 23.5, which is 13.5 from x =
    // 10.
    EXPECT_NEAR(distanceTo({10, 0, 0}, kRight), 13.5f, 1e-3);
}

TEST_F(ColliderTest, AColliderIsInTheWorldOnlyWhileEnabledOnAnActiveObject) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. All take the
        // same three arguments so that one loop can run every case, and each uses only the one it
        // switches.
        void (*off)(SceneObject& parent, SceneObject& object, Collider& c);
        void (*on)(SceneObject& parent, SceneObject& object, Collider& c);
    };
    const Case cases[] = {
        {"object", [](SceneObject&, SceneObject& o, Collider&) { o.setActive(false); },
         [](SceneObject&, SceneObject& o, Collider&) { o.setActive(true); }},
        {"parent", [](SceneObject& p, SceneObject&, Collider&) { p.setActive(false); },
         [](SceneObject& p, SceneObject&, Collider&) { p.setActive(true); }},
        {"component", [](SceneObject&, SceneObject&, Collider& c) { c.setEnabled(false); },
         [](SceneObject&, SceneObject&, Collider& c) { c.setEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine for each case keeps the collider counts below exact, with nothing left over
        // from the case before.
        TearDown();
        SetUp();
        SceneObject& parent = make("Parent");
        SceneObject& crate = make("Crate", {0, 0, 5}, &parent);
        Collider& collider = crate.addComponent<BoxCollider>();
        frames(1);
        c.off(parent, crate, collider);
        // No frame runs between the switch and this query, so the collider must leave the world at
        // once.
        EXPECT_EQ(firstHit(kZero3, kForward), "nothing");
        EXPECT_EQ(world().colliderCount(), 0);
        // Two more frames check that the regular per-frame update does not put a switched-off
        // collider back.
        frames(2);
        EXPECT_EQ(firstHit(kZero3, kForward), "nothing");
        c.on(parent, crate, collider);
        EXPECT_EQ(firstHit(kZero3, kForward), "Crate");
        EXPECT_EQ(world().colliderCount(), 1);
    }
}

// No frame runs in this test, so the first query itself must see the fields as they stand by then,
// not the defaults present when the component was added.
TEST_F(ColliderTest, ANewColliderIsSeenAtOnceWithTheFieldsSetAfterAddingIt) {
    SceneObject& wall = make("Wall", {0, 0, 5});
    auto& b = wall.addComponent<BoxCollider>();
    b.size = {1, 1, 4};
    b.center = {3, 0, 0};
    // The box is centred at z = 5 and 4 deep, so its near face is at 3. The offset puts it between
    // x = 2.5 and 3.5, out of reach of the ray along x = 0 below.
    EXPECT_NEAR(distanceTo({3, 0, 0}, kForward), 3.0f, 1e-3);
    EXPECT_EQ(firstHit(kZero3, kForward), "nothing");
}

TEST_F(ColliderTest, ShapesFollowTheObjectsWorldScale) {
    struct Case {
        const char* what;
        Vec3 parentScale, scale;
        void (*add)(SceneObject&);
        Vec3 from, direction;
        float distance;
    };
    // Each distance is 10 less the scaled half extent. The parent's 2 and the object's 3 multiply
    // to a depth of 6, so 10 - 3 = 7; the sphere's radius of 0.5 grows by the largest axis to 1.5,
    // even seen along the unscaled x, so 8.5.
    const Case cases[] = {
        {"box stretched along x", kOne3, {4, 1, 1}, [](SceneObject& o) { o.addComponent<BoxCollider>(); },
         {-10, 0, 0}, kRight, 8},
        {"box, parent scaled", {2, 2, 2}, {1, 1, 3}, [](SceneObject& o) { o.addComponent<BoxCollider>(); },
         {0, 0, -10}, kForward, 7},
        {"sphere takes the largest axis", kOne3, {1, 3, 1}, [](SceneObject& o) { o.addComponent<SphereCollider>(); },
         {-10, 0, 0}, kRight, 8.5f},
        {"capsule along z: height by z", kOne3, {1, 1, 2},
         [](SceneObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             // Direction 2 lays the capsule along local Z, so the z scale stretches its length: 3
             // × 2 = 6, half of it 3, and the ray stops at 7.
             c.direction = 2;
             c.height = 3;
         },
         {0, 0, -10}, kForward, 7},
        {"capsule along z: radius by x and y", kOne3, {2, 1, 1},
         [](SceneObject& o) {
             auto& c = o.addComponent<CapsuleCollider>();
             // With the long axis on Z, x and y are the radial axes; the larger scale, 2, doubles
             // the radius to 1, hence 9.
             c.direction = 2;
         },
         {-10, 0, 0}, kRight, 9},
        {"mesh", kOne3, {1, 1, 5},
         [](SceneObject& o) {
             auto& m = o.addComponent<MeshCollider>();
             // The square lies at local z = -1, which the scale of 5 carries to -5, halfway along
             // the ray.
             m.vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}};
             m.triangles = {0, 1, 2, 0, 2, 3};
         },
         {0, 0, -10}, kForward, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        SceneObject& parent = make("Parent");
        parent.setLocalScale(c.parentScale);
        SceneObject& o = make("Shape", kZero3, &parent);
        o.setLocalScale(c.scale);
        // The collider is added only after both scales are set, and the query follows without a
        // frame, so the shape must be built at the right scale from the start.
        c.add(o);
        EXPECT_NEAR(distanceTo(c.from, c.direction), c.distance, 1e-3);
    }
}

TEST_F(ColliderTest, AScaleChangeReshapesTheColliderFromTheNextFrame) {
    BoxCollider& b = box("Crate", kZero3);
    EXPECT_NEAR(distanceTo({0, 0, -10}, kForward), 9.5f, 1e-3);
    b.object().setLocalScale({1, 1, 4});
    frames(1);
    EXPECT_NEAR(distanceTo({0, 0, -10}, kForward), 8.0f, 1e-3);
    // Size and scale multiply: 2 × 4 = 8 deep, so the near face moves out to z = -4 and the
    // distance drops to 6.
    b.size = {1, 1, 2};
    frames(1);
    EXPECT_NEAR(distanceTo({0, 0, -10}, kForward), 6.0f, 1e-3);
}

TEST_F(ColliderTest, ACentreChangedInPlayIsSeenFromTheNextFrame) {
    BoxCollider& b = box("Crate", {0, 0, 5});
    frames(1);
    b.center = {0, 0, 2};
    frames(1);
    // The centre is now at 5 + 2 = 7, its near face at 6.5. Unlike a field set just after adding,
    // this change reaches a collider that has already been through a frame.
    EXPECT_NEAR(distanceTo(kZero3, kForward), 6.5f, 1e-3);
}

TEST_F(ColliderTest, TheCentreIsAnOffsetInTheObjectsLocalSpace) {
    SceneObject& o = make("Turret", {0, 0, 10});
    o.setEulerAngles({0, 90, 0});  // local +Z is world +X
    o.setLocalScale({2, 2, 2});
    auto& s = o.addComponent<SphereCollider>();
    s.radius = 0.5f;
    s.center = {0, 0, 3};  // 6 units along world +X once scaled
    // The scaled sphere has radius 1 and is centred at (6, 0, 10), so the ray along x = 6 meets it
    // at z = 9.
    EXPECT_NEAR(distanceTo({6, 0, 0}, kForward), 9.0f, 1e-3);
    EXPECT_EQ(firstHit({0, 0, 0}, kForward), "nothing");
}

TEST_F(ColliderTest, AMeshIsReadWhenItsColliderIsEnabledAndBadTrianglesAreLeftOut) {
    // The capture starts before the mesh is added, so a warning is caught whether it comes on
    // adding or on the first query.
    LogCapture log(LogLevel::Warn);
    SceneObject& o = make("Ground");
    auto& m = o.addComponent<MeshCollider>();
    m.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    m.triangles = {0, 1, 2, 0, 2, 7};  // the second names a vertex that is not there
    // The square is split along the diagonal x = z. This point lies over the good triangle, the
    // next one over the triangle that was dropped.
    EXPECT_NEAR(distanceTo({0.5f, 5, -0.5f}, kDown), 5.0f, 1e-3);
    EXPECT_EQ(firstHit({-0.5f, 5, 0.5f}, kDown), "nothing");
    EXPECT_EQ(log.lines().size(), 1u);

    // New vertices and triangles of the same count are read when the collider is enabled again.
    for (Vec3& v : m.vertices) v.y = 2;
    m.triangles = {0, 1, 2, 0, 2, 3};
    // A frame alone must not pick up an edit that keeps the counts; the probe still finds nothing
    // until the collider is switched off and on.
    frames(1);
    EXPECT_EQ(firstHit({-0.5f, 5, 0.5f}, kDown), "nothing");
    m.setEnabled(false);
    m.setEnabled(true);
    EXPECT_NEAR(distanceTo({-0.5f, 5, 0.5f}, kDown), 3.0f, 1e-3);

    // An empty mesh is nothing to collide with, and no fault.
    m.triangles.clear();
    // Here one frame is enough, with no switching off and on, because the triangle count itself
    // has changed.
    frames(1);
    EXPECT_EQ(firstHit({-0.5f, 5, 0.5f}, kDown), "nothing");
}

TEST_F(ColliderTest, ARemovedObjectsColliderLeavesTheWorldAtTheEndOfTheFrame) {
    BoxCollider& b = box("Crate", {0, 0, 5});
    box("Wall", {0, 0, 9});
    scene().destroy(b.object());
    // Destruction is deferred: until the frame has run, the crate still answers queries.
    EXPECT_EQ(firstHit(kZero3, kForward), "Crate");
    frames(1);
    EXPECT_EQ(firstHit(kZero3, kForward), "Wall");
    EXPECT_EQ(world().colliderCount(), 1);
}

TEST_F(ColliderTest, ACopyIsAColliderOfItsOwn) {
    BoxCollider& b = box("Crate", {0, 0, 5});
    // The copy counts in the world straight away, before any frame. Destroying the original
    // afterwards shows that the copy does not lean on its shape.
    SceneObject& copy = scene().instantiate(b.object(), {0, 0, 9}, kIdentity);
    EXPECT_EQ(world().colliderCount(), 2);
    scene().destroy(b.object());
    frames(1);
    EXPECT_EQ(firstHit(kZero3, kForward), copy.name());
    EXPECT_EQ(world().colliderCount(), 1);
}

TEST_F(ColliderTest, ALayerChangeChangesWhichMasksSeeTheColliderFromTheNextFrame) {
    BoxCollider& b = box("Crate", {0, 0, 5});
    EXPECT_TRUE(Physics::raycast(kZero3, kForward));
    b.object().setLayer(kIgnoreRaycastLayer);
    frames(1);
    EXPECT_FALSE(Physics::raycast(kZero3, kForward));
    // Finding it through its own layer's bit shows that the collider changed layers and did not
    // simply vanish.
    EXPECT_TRUE(Physics::raycast(kZero3, kForward, nullptr, kInfinity, 1u << kIgnoreRaycastLayer));
}

TEST_F(ColliderTest, TheBuiltInWorldIsTheRunningEnginesSystem) {
    EXPECT_EQ(&world(), &PhysicsWorld::current());
    const std::int64_t before = world().stepCount();
    // 0.15 / 0.02 is 7.5, and the half step to spare keeps rounding in the frame times from
    // changing the count.
    frames(3, 0.05f);  // 0.15 s: seven fixed steps and a bit
    EXPECT_EQ(world().stepCount() - before, 7);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

TEST_F(ColliderTest, AMeshColliderNamingAPrimitiveStandsWhereThatMeshIsDrawn) {
    // The terrain scaled to 400 × 12 × 400: flat in the middle, hills towards the rim.
    SceneObject& ground = make("Ground");
    ground.setLocalScale({400, 12, 400});
    ground.addComponent<MeshCollider>().mesh = "terrain";
    frames(1);
    // The second component of each point is world z, not height.
    for (Vec2 at : {Vec2(0, 0), Vec2(60, -40), Vec2(170, 150), Vec2(-185, 20)}) {
        SCOPED_TRACE(at.x);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast({at.x, 50, at.y}, -kUp, &hit, 100));
        // The terrain function is asked in the mesh's own unscaled coordinates: x = 60 becomes
        // 0.15 and z = -40 becomes -0.1, and the height it gives is multiplied by the y scale of
        // 12.
        EXPECT_NEAR(hit.point.y, 12 * terrainHeight(at.x / 400, at.y / 400), 0.3f);
    }
    // A collider with triangles of its own keeps them.
    SceneObject& own = make("Own", {0, 20, 0});
    auto& m = own.addComponent<MeshCollider>();
    m.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
    m.triangles = {0, 1, 2};
    m.mesh = "cube";
    // The frame gives the collider its chance to load the named mesh; three vertices afterwards
    // mean that it did not overwrite the triangles set by hand.
    frames(1);
    EXPECT_EQ(m.vertices.size(), 3u);
}

}  // namespace
}  // namespace rl::test

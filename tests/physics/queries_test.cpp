// Ray casts, line tests and sphere overlaps: what they hit, in which order, through which
// layer masks.
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace rl::test {
namespace {

using QueryTest = PhysicsFixture;

std::vector<std::string> names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    // The order of the hits is kept, because the tests check that they come nearest first.
    for (const RaycastHit& h : hits) out.push_back(h.object().name());
    return out;
}

std::vector<std::string> names(std::vector<Collider*> colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c->object().name());
    // Sorting makes the comparison independent of the order in which an overlap reports its
    // colliders. Repeats are kept, so a collider reported twice still fails a test.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(QueryTest, ARayHitsTheNearestSurfaceOfEachShapeKind) {
    struct Case {
        const char* shape;
        float distance;  // from the origin along +Z to the surface
        Vec3 normal;
    };
    // The ray meets this face at a slant, so the way from the centre to the face is 0.5 / 0.866 =
    // 0.577 instead of 0.5, and the hit comes at 4.423.
    const float turned = 0.5f / std::cos(30 * kDegToRad);  // the near face of a box turned 30 degrees
    const Case cases[] = {
        {"box", 4.5f, kBack},
        {"turned box", 5 - turned, {-0.5f, 0, -std::cos(30 * kDegToRad)}},
        {"sphere", 4.5f, kBack},
        {"capsule", 4.5f, kBack},
        {"mesh", 5.0f, kBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        TearDown();
        SetUp();
        SceneObject& target = make("Target", {0, 0, 5});
        const std::string shape = c.shape;
        if (shape == "box") target.addComponent<BoxCollider>();
        if (shape == "turned box") {
            target.setEulerAngles({0, 30, 0});
            target.addComponent<BoxCollider>();
        }
        if (shape == "sphere") target.addComponent<SphereCollider>();
        if (shape == "capsule") target.addComponent<CapsuleCollider>();
        if (shape == "mesh") {
            auto& m = target.addComponent<MeshCollider>();
            // The square is flat at local z = 0, so unlike the solids it has no half depth to
            // subtract and is met at the full 5.
            m.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
            m.triangles = {0, 1, 2, 0, 2, 3};
        }
        // If the target were missed, this box would be hit at 9.5, and the name check would tell
        // the two apart.
        box("Behind", {0, 0, 10});
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(kZero3, kForward, &hit));
        EXPECT_EQ(hit.object().name(), "Target");
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_TRUE(near(hit.point, {0, 0, c.distance}, 1e-3f));
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-3f));
    }
}

TEST_F(QueryTest, ARayMeetsACapsulesSideOrItsRoundEndsWhereTheGeometrySays) {
    // An upright capsule at the origin: radius 0.5, height 2, so its caps are centred at y = ±0.5.
    struct Case {
        const char* what;
        Vec3 from, direction;
        bool hits;
        float distance;
        Vec3 normal;
    };
    // The shoulder ray runs at y = 0.8, 0.3 above the upper cap's centre. There the cap reaches
    // out sqrt(0.25 - 0.09) = 0.4, so the hit is at 5 - 0.4 = 4.6 with normal (-0.4, 0.3) / 0.5.
    // The slanting ray aims straight at the lower centre, (5, 5) away, and stops one radius short
    // of it, at about 6.57.
    const Case cases[] = {
        {"the side", {-5, 0, 0}, kRight, true, 4.5f, kLeft},
        {"the top cap, from above", {0, 5, 0}, kDown, true, 4, kUp},
        {"the bottom cap, from below", {0, -5, 0}, kUp, true, 4, kDown},
        {"a cap's shoulder", {-5, 0.8f, 0}, kRight, true, 4.6f, {-0.8f, 0.6f, 0}},
        {"past the top", {-5, 1.2f, 0}, kRight, false, 0, {}},
        {"beside it", {-5, 0, 0.6f}, kRight, false, 0, {}},
        {"slanting into the bottom cap", {-5, -5.5f, 0}, glm::normalize(Vec3(1, 1, 0)), true, std::sqrt(50.0f) - 0.5f,
         glm::normalize(Vec3(-1, -1, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        make("Soldier", kZero3).addComponent<CapsuleCollider>();
        RaycastHit hit;
        ASSERT_EQ(Physics::raycast(c.from, c.direction, &hit, 20), c.hits);
        // After a miss there is no hit to compare, so the distance and normal in those cases are
        // only fillers.
        if (!c.hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-3f));
    }
}

TEST_F(QueryTest, RaycastAllListsEveryColliderOnceNearestFirst) {
    // Made out of order, and a mesh the ray crosses twice (in and out).
    box("Far", {0, 0, 9});
    box("Near", {0, 0, 3});
    SceneObject& shell = make("Shell", {0, 0, 6});
    auto& m = shell.addComponent<MeshCollider>();
    m.vertices = {{-1, -1, -0.5f}, {1, -1, -0.5f}, {1, 1, -0.5f}, {-1, 1, -0.5f},
                  {-1, -1, 0.5f},  {1, -1, 0.5f},  {1, 1, 0.5f},  {-1, 1, 0.5f}};
    // Two parallel squares, at world z = 5.5 and 6.5, belong to one collider. Crossing both must
    // give a single entry, at the nearer crossing.
    m.triangles = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    box("Aside", {3, 0, 5});

    const auto hits = Physics::raycastAll(kZero3, kForward);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"Near", "Shell", "Far"}));
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3);
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3);
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-3);

    // The limit of 7 lies beyond both crossings of the shell but short of the far box at 8.5, so a
    // limited ray still lists the shell just once.
    EXPECT_EQ(names(Physics::raycastAll(kZero3, kForward, 7)), (std::vector<std::string>{"Near", "Shell"}));
    // From the other side the order turns round. Both squares are wound the same way, so the two
    // directions together show that a triangle is hit from either face.
    EXPECT_EQ(names(Physics::raycastAll({0, 0, 20}, kBack)), (std::vector<std::string>{"Far", "Shell", "Near"}));
}

TEST_F(QueryTest, LayerMasksChooseWhatRaysSeeAndLayerTwoIsLeftOutByDefault) {
    box("IgnoreRaycast", {0, 0, 3}, kOne3, 2);
    box("Layer5", {0, 0, 6}, kOne3, 5);
    box("Default", {0, 0, 9}, kOne3, 0);
    struct Case {
        std::uint32_t mask;
        const char* first;  // nullptr: nothing
        std::size_t all;
    };
    // The boxes stand in line on layers 2, 5 and 0, nearest first, so the name tells which layers
    // the mask let through. The default mask skips layer 2, which leaves Layer5 in front and two
    // hits in all; an empty mask sees nothing.
    const Case cases[] = {
        {kDefaultRaycastLayers, "Layer5", 2},
        {kAllLayers, "IgnoreRaycast", 3},
        {1u << 0, "Default", 1},
        {1u << 2, "IgnoreRaycast", 1},
        {(1u << 5) | (1u << 0), "Layer5", 2},
        {1u << 7, nullptr, 0},
        {0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        RaycastHit hit;
        const bool any = Physics::raycast(kZero3, kForward, &hit, kInfinity, c.mask);
        ASSERT_EQ(any, c.first != nullptr);
        if (c.first) {
            EXPECT_EQ(hit.object().name(), c.first);
        }
        EXPECT_EQ(Physics::raycastAll(kZero3, kForward, kInfinity, c.mask).size(), c.all);
        // The segment runs to z = 20, past all three boxes, so it must agree with the unlimited
        // ray on whether anything is hit.
        EXPECT_EQ(Physics::linecast(kZero3, {0, 0, 20}, nullptr, c.mask), c.first != nullptr);
    }
}

TEST_F(QueryTest, QueriesPassThroughTriggers) {
    // The trigger fills z = 2 to 4, right across the line and in front of the wall.
    box("Trigger", {0, 0, 3}, {2, 2, 2}).isTrigger = true;
    box("Wall", {0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(kZero3, kForward, &hit));
    EXPECT_EQ(hit.object().name(), "Wall");
    EXPECT_EQ(names(Physics::raycastAll(kZero3, kForward)), (std::vector<std::string>{"Wall"}));
    // This segment ends at 5, short of the wall's face at 7.5, so the trigger is the only thing on
    // it. The sphere below likewise lies wholly inside the trigger.
    EXPECT_FALSE(Physics::linecast(kZero3, {0, 0, 5}));
    EXPECT_TRUE(Physics::overlapSphere({0, 0, 3}, 0.5f).empty());
}

TEST_F(QueryTest, DegenerateRaysHitNothingAndLongOnesReachTheFarSide) {
    box("Wall", {0, 0, 5});
    box("FarAway", {0, 0, 5000}, {10, 10, 1});
    // A zero vector has no direction to normalise, so it must count as a miss and not turn into
    // NaN coordinates.
    EXPECT_FALSE(Physics::raycast(kZero3, kZero3));
    EXPECT_TRUE(Physics::raycastAll(kZero3, kZero3).empty());
    EXPECT_FALSE(Physics::raycast(kZero3, kForward, nullptr, 0));
    EXPECT_FALSE(Physics::raycast(kZero3, kForward, nullptr, -1));
    // NaN fails every ordered comparison, so a guard written as "distance <= 0" would let it
    // through; it needs a test that NaN cannot pass.
    EXPECT_FALSE(Physics::raycast(kZero3, kForward, nullptr, std::nanf("")));
    EXPECT_FALSE(Physics::raycast(kZero3, kForward, nullptr, 4.4f));  // just short of the wall
    EXPECT_TRUE(Physics::raycast(kZero3, kForward, nullptr, 4.6f));
    EXPECT_FALSE(Physics::linecast(kZero3, kZero3));

    // The direction's length does not matter, and an infinite ray is exact far away.
    RaycastHit hit;
    // Starting at z = 10 leaves the near wall behind. The far face is at 4999.5, so the distance
    // is 4989.5 in world units, whether the direction is a thousandth or a million long.
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, 1e-3f}, &hit));
    EXPECT_EQ(hit.object().name(), "FarAway");
    EXPECT_NEAR(hit.distance, 4989.5f, 0.01f);
    ASSERT_TRUE(Physics::raycast({0, 0, 10}, {0, 0, 1e6f}, &hit));
    EXPECT_NEAR(hit.distance, 4989.5f, 0.01f);
    // Pointing away from everything.
    EXPECT_FALSE(Physics::raycast({0, 0, 10}, kUp));
}

TEST_F(QueryTest, ARayStartingInsideASolidDoesNotHitIt) {
    for (const char* shape : {"box", "sphere", "capsule"}) {
        SCOPED_TRACE(shape);
        TearDown();
        SetUp();
        SceneObject& around = make("Around", {0, 0, 0.3f});  // off centre, so no face is equally near
        // This box spans z = -0.7 to 1.3, so the origin is inside it. The sphere and the capsule
        // also contain the origin.
        if (std::string(shape) == "box") around.addComponent<BoxCollider>().size = {2, 2, 2};
        if (std::string(shape) == "sphere") around.addComponent<SphereCollider>().radius = 1;
        if (std::string(shape) == "capsule") around.addComponent<CapsuleCollider>().direction = 2;
        box("Ahead", {0, 0, 5});
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(kZero3, kForward, &hit));
        EXPECT_EQ(hit.object().name(), "Ahead");
        // The surrounding shape must be missing from the full list too, so the ray may not report
        // the point where it leaves the shape.
        EXPECT_EQ(names(Physics::raycastAll(kZero3, kForward)), (std::vector<std::string>{"Ahead"}));
        // Backwards there is only the surrounding shape, whose surface the ray crosses on its way
        // out, so the list must be empty.
        EXPECT_EQ(names(Physics::raycastAll(kZero3, kBack)), (std::vector<std::string>{}));
    }
}

TEST_F(QueryTest, ALinecastReportsTheFirstColliderOnTheSegmentOnly) {
    box("A", {0, 0, 3});
    box("B", {0, 0, 6});
    struct Case {
        Vec3 from, to;
        const char* first;
        float distance;
    };
    // A fills z = 2.5 to 3.5 and B 5.5 to 6.5. Coming from z = 10, B's face is met after 10 - 6.5
    // = 3.5; coming down from y = 3, A's top at 0.5 is met after 2.5.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 2.4f}, nullptr, 0},  // ends short of A
        {{0, 0, 0}, {0, 0, 2.6f}, "A", 2.5f},   // ends inside A
        {{0, 0, 0}, {0, 0, 10}, "A", 2.5f},
        {{0, 0, 10}, {0, 0, 0}, "B", 3.5f},     // from the other side
        {{0, 0, 4}, {0, 0, 5}, nullptr, 0},     // between them
        {{2, 0, 0}, {2, 0, 10}, nullptr, 0},    // beside them
        {{0, 3, 3}, {0, -3, 3}, "A", 2.5f},     // across A
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.from) + " -> " + str(c.to));
        RaycastHit hit;
        ASSERT_EQ(Physics::linecast(c.from, c.to, &hit), c.first != nullptr);
        if (!c.first) continue;
        EXPECT_EQ(hit.object().name(), c.first);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3);
    }
}

TEST_F(QueryTest, OverlapSphereFindsWhatItTouchesEachOnceThroughItsMask) {
    box("Right", {2, 0, 0});                    // near face at x = 1.5
    sphere("Up", {0, 3, 0});                    // surface at y = 2.5
    box("Hidden", {-2, 0, 0}, kOne3, 2);        // layer 2: overlaps still see it by default
    SceneObject& ground = make("Ground", {0, -1, 0});
    auto& m = ground.addComponent<MeshCollider>();  // many small triangles under the sphere
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) m.vertices.push_back({i - 2.0f, 0, j - 2.0f});
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The vertices form a 5 × 5 grid, so v + 1 is the next point in the row and v + 5 the
            // one in the next row. For i = 1, j = 2, v is 7 and its square becomes the triangles
            // 7, 8, 13 and 7, 13, 12.
            const int v = i * 5 + j;
            m.triangles.insert(m.triangles.end(), {v, v + 1, v + 6, v, v + 6, v + 5});
        }
    struct Case {
        float radius;
        std::uint32_t mask;
        // These are listed alphabetically, since names() sorts what the overlap returns.
        std::vector<std::string> found;
    };
    // The ground is 1 away, the two side boxes 1.5 and the upper sphere 2.5, so each radius falls
    // just short of or just past one of these. A larger sphere touches several of the ground's
    // triangles, yet Ground is expected once. A negative radius finds nothing.
    const Case cases[] = {
        {0.9f, kAllLayers, {}},
        {1.1f, kAllLayers, {"Ground"}},
        {1.6f, kAllLayers, {"Ground", "Hidden", "Right"}},
        {2.6f, kAllLayers, {"Ground", "Hidden", "Right", "Up"}},
        {2.6f, kDefaultRaycastLayers, {"Ground", "Right", "Up"}},
        {2.6f, 0, {}},
        {-1, kAllLayers, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(names(Physics::overlapSphere(kZero3, c.radius, c.mask)), c.found);
    }
}

TEST_F(QueryTest, ACharacterControllerIsHitByOthersQueries) {
    CharacterController& cc = capsule("Walker", {0, 0, 5});
    cc.object().setLayer(8);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 1, 0}, kForward, &hit));
    // The addresses are compared, so the hit must name the controller itself as its collider, not
    // some helper shape standing in for it.
    EXPECT_EQ(&*hit.collider, &cc);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3);
    // The sphere reaches z = 4.6, just past the capsule's surface at 4.5.
    EXPECT_EQ(names(Physics::overlapSphere({0, 1, 4}, 0.6f)), (std::vector<std::string>{"Walker"}));
    // With only bit 8 cleared, the mask leaves out the walker's layer and keeps all the others.
    EXPECT_FALSE(Physics::raycast({0, 1, 0}, kForward, nullptr, kInfinity, ~(1u << 8)));
}

TEST_F(QueryTest, AHitNamesTheRigidBodyAboveItsCollider) {
    SceneObject& crate = make("Crate", {0, 0, 5});
    auto& rb = crate.addComponent<Rigidbody>();
    rb.useGravity = false;
    SceneObject& lid = make("Lid", {0, 0, 5}, &crate);
    // Only the child has a collider and only the parent has a body, so the hit must look up the
    // hierarchy to find the body.
    lid.addComponent<BoxCollider>();
    box("Wall", {0, 0, 9});
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(kZero3, kForward, &hit));
    EXPECT_EQ(hit.object().name(), "Lid");
    EXPECT_EQ(hit.rigidbody(), &rb);
    // The same hit object is used again and now meets the wall, which has no body. A null answer
    // shows that nothing is left over from the first hit.
    ASSERT_TRUE(Physics::raycast({0, 0, 20}, kBack, &hit));
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// A rigid body whose collider is a trigger lives in the Bullet world (static triggers do not),
// so only the queries' own filter keeps it out; a live grenade's wide trigger sphere moves
// with it too. Neither may swallow shots or block sight lines. Every layer is asked for, so
// no mask hides them either.
TEST_F(QueryTest, QueriesPassThroughMovingTriggers) {
    struct Case {
        const char* what;
        bool kinematic;
        bool grenade;  // a small solid sphere first (the body's shape), the trigger beside it
        bool falls;    // starts above the line and has moved onto it
    };
    const Case cases[] = {
        {"kinematic trigger", true, false, false},
        {"kinematic trigger moved onto the line", true, false, true},
        {"dynamic trigger", false, false, false},
        {"dynamic trigger that has fallen onto the line", false, false, true},
        {"a grenade's wide trigger, fallen onto the line", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Without gravity the dynamic bodies stay where the case puts them until the test itself
        // makes them fall.
        world().setGravity(kZero3);
        // Beside the line, which crosses the 6 m sphere from outside it.
        SceneObject& g = make("Moving", {1, c.falls ? 20.0f : 0.0f, 10});
        g.addComponent<Rigidbody>().isKinematic = c.kinematic;
        // The small solid sphere is centred 1 unit from the line, too far to touch it, so in this
        // case too only the trigger lies across the ray.
        if (c.grenade) g.addComponent<SphereCollider>().radius = 0.08f;
        auto& trigger = g.addComponent<SphereCollider>();
        trigger.radius = 6;
        trigger.isTrigger = true;
        box("Wall", {0, 0, 20});
        steps(2);
        if (c.falls) {
            if (c.kinematic) g.setPosition({1, 0, 10});
            else world().setGravity({0, -200, 0});
            // From y = 20 at 200 units/s² the fall takes about 0.44 s, some 22 fixed steps; the
            // limit of 200 only keeps a body that never falls from looping for ever.
            for (int i = 0; i < 200 && g.position().y > 0.5f; ++i) steps(1);
            world().setGravity(kZero3);
            // By then a body falls nearly 2 units in a step, so it may stop somewhat below zero.
            // Within 3 units of the line the 6 unit sphere still reaches well across it.
            ASSERT_LT(std::fabs(g.position().y), 3.0f) << "its sphere now covers the line";
        }
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(kZero3, kForward, &hit, kInfinity, kAllLayers));
        EXPECT_EQ(hit.object().name(), "Wall");
        EXPECT_EQ(names(Physics::raycastAll(kZero3, kForward, kInfinity, kAllLayers)), (std::vector<std::string>{"Wall"}));
        // The segment ends at z = 12, inside the trigger and short of the wall, so any hit could
        // only come from the trigger.
        EXPECT_FALSE(Physics::linecast(kZero3, {0, 0, 12}, nullptr, kAllLayers));
        EXPECT_TRUE(Physics::linecast(kZero3, {0, 0, 25}, &hit, kAllLayers));
        EXPECT_EQ(hit.object().name(), "Wall");
        EXPECT_TRUE(Physics::overlapSphere({0, 0, 10}, 0.5f).empty());
    }
}

}  // namespace
}  // namespace rl::test

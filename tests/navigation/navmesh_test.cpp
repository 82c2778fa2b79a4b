// The navigation mesh: what goes into it, where its surface lies, which parts connect, and
// how it follows scene loads.
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "engine/base/log.h"

#include "engine/scene/register.h"
#include "navigation_fixture.h"

namespace rl::test {

// Moves its object when it wakes: static geometry that is not where the scene file put it.
class ShiftOnAwake : public Component {
public:
    Vec3 offset{0.0f};
    void awake() override { object().setPosition(object().position() + offset); }
};
RL_COMPONENT(ShiftOnAwake, RL_FIELDS(offset))

namespace {

std::filesystem::path navigationScenes() { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "navigation"; }

using NavMeshTest = NavigationFixture;

TEST_F(NavMeshTest, LoadingASceneBuildsTheMeshOnTopOfItsGround) {
    engine().loadSceneFile(navigationScenes() / "yard.json");
    ASSERT_TRUE(nav().hasMesh());
    EXPECT_GT(nav().polygonCount(), 0);
    const float cell = Navigation::settings.cellHeight;
    // The ground's top is at y = 0, from x, z = -15 to 15; the wall stands on x = 0.
    struct Case {
        Vec3 query;
        Vec3 expected;  // on the ground plane
    };
    const Case cases[] = {
        {{5, 0, 5}, {5, 0, 5}},
        {{5, 1.5f, -7}, {5, 0, -7}},   // from above
        {{-6, -0.4f, 3}, {-6, 0, 3}},  // from just under the surface
        {{-12, 0, 12}, {-12, 0, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.query));
        Vec3 p;
        ASSERT_TRUE(nav().nearestPoint(c.query, &p));
        EXPECT_TRUE(nearFlat(p, c.expected, 1e-3f));
        EXPECT_NEAR(p.y, 0.0f, cell);
    }
}

TEST_F(NavMeshTest, NearestPointStopsShortOfEdgesAndWallsAndFailsFarFromTheMesh) {
    ground({0, 0, 0}, {20, 20});  // x, z from -10 to 10
    box("Wall", {0, 1.5f, 0}, {1, 3, 8});
    nav().rebuild();
    const float r = Navigation::settings.agentRadius;
    Vec3 p;
    // Beyond the edge: pulled back inside by at least the agent's radius.
    ASSERT_TRUE(nav().nearestPoint({11, 0, 0}, &p));
    EXPECT_LE(p.x, 10 - r + 0.05f);
    EXPECT_GE(p.x, 10 - r - 0.4f);
    // Inside the wall: out beside it.
    ASSERT_TRUE(nav().nearestPoint({0.2f, 0, 0}, &p));
    EXPECT_GE(std::fabs(p.x), 0.5f + r - 0.05f);
    // Out of reach.
    EXPECT_FALSE(nav().nearestPoint({14, 0, 0}, &p));
    EXPECT_FALSE(nav().nearestPoint({0, 0, 13}, &p, 1));
    EXPECT_FALSE(nav().nearestPoint({5, 8, 5}, &p));
}

TEST_F(NavMeshTest, OnlyStaticSolidCollidersShapeTheMesh) {
    // A 4 × 2 × 4 block in the middle of the ground, made in one of several ways; only a
    // static, enabled, solid one takes the ground under it (and around it) away.
    struct Case {
        const char* name;
        std::function<void(SceneObject&)> setUp;  // gets the block, a BoxCollider already on it
        bool blocks;
    };
    const Case cases[] = {
        {"static box", [](SceneObject&) {}, true},
        {"static sphere",
         [](SceneObject& o) {
             o.getComponent<BoxCollider>()->setEnabled(false);
             o.addComponent<SphereCollider>().radius = 2;
         },
         true},
        {"static capsule",
         [](SceneObject& o) {
             o.getComponent<BoxCollider>()->setEnabled(false);
             auto& c = o.addComponent<CapsuleCollider>();
             c.radius = 2;
             c.height = 4;
         },
         true},
        {"dynamic body", [](SceneObject& o) { o.addComponent<Rigidbody>().useGravity = false; }, false},
        {"kinematic body", [](SceneObject& o) { o.addComponent<Rigidbody>().isKinematic = true; }, false},
        {"child of a body",
         [](SceneObject& o) {
             SceneObject& parent = o.scene().createObject("Cart");
             parent.setPosition(o.position());
             parent.addComponent<Rigidbody>().useGravity = false;
             o.setParent(&parent);
         },
         false},
        {"trigger", [](SceneObject& o) { o.getComponent<BoxCollider>()->isTrigger = true; }, false},
        {"a navigation agent's body", [](SceneObject& o) { o.addComponent<NavMeshAgent>(); }, false},
        {"disabled collider", [](SceneObject& o) { o.getComponent<BoxCollider>()->setEnabled(false); }, false},
        {"inactive object", [](SceneObject& o) { o.setActive(false); }, false},
        {"character controller",
         [](SceneObject& o) {
             o.getComponent<BoxCollider>()->setEnabled(false);
             auto& cc = o.addComponent<CharacterController>();
             cc.radius = 2;
             cc.height = 4;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        ground();
        BoxCollider& block = box("Block", {0, 1, 0}, {4, 2, 4});
        c.setUp(block.object());
        nav().rebuild();
        Vec3 p;
        const bool found = nav().nearestPoint({0, 0, 0}, &p, 1.0f);
        if (c.blocks) {
            // Neither under it nor on top (within a unit of its centre on the ground).
            EXPECT_FALSE(found && p.y < 1) << str(p);
        } else {
            ASSERT_TRUE(found);
            EXPECT_TRUE(nearFlat(p, {0, 0, 0}, 1e-3f));
            EXPECT_NEAR(p.y, 0.0f, Navigation::settings.cellHeight);
        }
        EXPECT_TRUE(nav().connected({-5, 0, 0}, {5, 0, 0}));
    }
}

TEST_F(NavMeshTest, TheInsideOfALargeBoxIsNotWalkable) {
    ground();
    box("Hangar", {0, 2, 0}, {12, 4, 12});
    nav().rebuild();
    Vec3 p;
    // Nothing walkable at floor level within the hangar's walls; its roof is walkable.
    for (Vec3 q : {Vec3(0, 0.5f, 0), Vec3(3, 0.5f, -3), Vec3(-4, 1, 4)}) {
        SCOPED_TRACE(str(q));
        EXPECT_FALSE(nav().nearestPoint(q, &p, 1.5f) && p.y < 3) << str(p);
    }
    ASSERT_TRUE(nav().nearestPoint({0, 4.5f, 0}, &p));
    EXPECT_NEAR(p.y, 4.0f, Navigation::settings.cellHeight);
    EXPECT_FALSE(nav().connected({0, 4, 0}, {10, 0, 10}));
}

TEST_F(NavMeshTest, AMeshColliderIsWalkableFromEitherSideUpToTheSlopeLimit) {
    struct Case {
        float degrees;   // the slope of a 10 × 10 quad
        bool flipped;    // triangles wound the other way round
        float maxSlope;  // of the settings
        bool walkable;
    };
    // NOTE: slopes much steeper than maxClimb over two cells read as ledges to Recast
    // whatever maxSlope says (about 34 degrees with the default cells).
    const Case cases[] = {{0, false, 45, true},   {0, true, 45, true},  {30, false, 45, true},  {30, true, 45, true},
                          {30, false, 25, false}, {20, true, 25, true}, {50, false, 60, false}, {70, true, 45, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << (c.flipped ? " flipped" : "") << ", limit " << c.maxSlope);
        restart();
        Navigation::settings.maxSlope = c.maxSlope;
        SceneObject& o = make("Terrain", {0, 1, 0});
        o.setEulerAngles({-c.degrees, 0, 0});
        auto& mesh = o.addComponent<MeshCollider>();
        mesh.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
        mesh.triangles = c.flipped ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 2, 1, 0, 3, 2};
        nav().rebuild();
        EXPECT_EQ(nav().hasMesh(), c.walkable);
        Vec3 p;
        if (c.walkable) {
            ASSERT_TRUE(nav().nearestPoint({0, 1.2f, 0}, &p));
            EXPECT_NEAR(p.y, 1.0f, Navigation::settings.cellHeight);
        }
    }
}

TEST_F(NavMeshTest, ConnectedTellsIslandsApart) {
    engine().loadSceneFile(navigationScenes() / "islands.json");
    ground({0, 0, -30}, {10, 10}, 3, "Mesa");  // far away and higher up
    nav().rebuild();
    ASSERT_TRUE(nav().hasMesh());
    struct Case {
        Vec3 from, to;
        bool connected;
    };
    // The ground spans x from -10 to 10, the platform 12 to 20 (a gap of 2 between them).
    const Case cases[] = {
        {{-8, 0, -8}, {8, 0, 8}, true},  {{14, 0, 3}, {18, 0, -3}, true}, {{0, 0, 0}, {16, 0, 0}, false},
        {{16, 0, 0}, {0, 0, 0}, false},  {{9, 0, 0}, {13, 0, 0}, false},  // either side of the gap
        {{0, 3, -30}, {0, 0, 0}, false}, {{0, 0, 0}, {0, 0, 40}, false},  // nothing near the second point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.from) + " -> " + str(c.to));
        EXPECT_EQ(nav().connected(c.from, c.to), c.connected);
    }
}

TEST_F(NavMeshTest, ANewSceneReplacesTheMesh) {
    engine().loadSceneFile(navigationScenes() / "yard.json");
    ASSERT_TRUE(nav().connected({-8, 0, 0}, {8, 0, 0}));
    engine().loadSceneFile(navigationScenes() / "islands.json");
    ASSERT_TRUE(nav().hasMesh());
    EXPECT_FALSE(nav().connected({-8, 0, 0}, {16, 0, 0}));
    Vec3 p;
    EXPECT_FALSE(nav().nearestPoint({-14, 0, 0}, &p));  // where only the yard had ground
    engine().loadSceneFile(navigationScenes() / "empty.json");
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_EQ(nav().polygonCount(), 0);
}

TEST_F(NavMeshTest, WithoutWalkableGeometryThereIsNoMeshAndNothingMoves) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"a trigger",
         [this] {
             box("Zone", {0, -0.5f, 0}, {20, 1, 20}).isTrigger = true;
         }},
        {"a falling body",
         [this] {
             box("Crate", {0, -0.5f, 0}, {20, 1, 20}).object().addComponent<Rigidbody>();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        c.setUp();
        NavMeshAgent& a = agent({1, 0, 1});
        nav().rebuild();
        EXPECT_FALSE(nav().hasMesh());
        EXPECT_EQ(nav().polygonCount(), 0);
        EXPECT_FALSE(nav().nearestPoint({1, 0, 1}, nullptr));
        EXPECT_FALSE(nav().connected({1, 0, 1}, {2, 0, 2}));
        EXPECT_FALSE(a.setDestination({5, 0, 5}));
        EXPECT_FALSE(a.warp({2, 0, 2}));
        frames(30);
        EXPECT_FALSE(a.isOnNavMesh());
        EXPECT_FALSE(a.hasPath());
        EXPECT_EQ(a.velocity(), kZero3);
        EXPECT_EQ(a.object().position(), Vec3(1, 0, 1));
    }
}

TEST_F(NavMeshTest, AnAgentInASceneWithoutAMeshStaysWhereItWasPlaced) {
    engine().loadSceneFile(navigationScenes() / "empty.json");
    SceneObject* lost = scene().find("Lost");
    ASSERT_NE(lost, nullptr);
    frames(60);
    EXPECT_EQ(lost->position(), Vec3(1, 2, 3));
    EXPECT_FALSE(lost->getComponent<NavMeshAgent>()->isOnNavMesh());
}

TEST_F(NavMeshTest, AgentsOfALoadedSceneJoinItsMesh) {
    engine().loadSceneFile(navigationScenes() / "yard.json");
    auto* guard = scene().find("Guard")->getComponent<NavMeshAgent>();
    ASSERT_NE(guard, nullptr);
    EXPECT_TRUE(guard->isOnNavMesh());
    // The designer fields came from the file.
    EXPECT_FLOAT_EQ(guard->speed, 5);
    EXPECT_FLOAT_EQ(guard->stoppingDistance, 0.5f);
    EXPECT_FLOAT_EQ(guard->height, 1.8f);
    ASSERT_TRUE(guard->setDestination({8, 0, 0}));
    frames(60 * 8);
    EXPECT_FALSE(guard->hasPath());
    EXPECT_LE(flatDistance(guard->object().position(), {8, 0, 0}), 0.5f + 1e-3f);
}

// Loads from a content folder of its own (build order "Compound", "Shifting"), on a loader
// thread or stage by stage.
class LoadedNavMeshTest : public NavigationFixture {
protected:
    EngineOptions options() const override {
        return {.contentDir = navigationScenes() / "content", .deterministicLoads = !threaded_};
    }
    // Starts an asynchronous load and steps until the scene has switched (without a frame more).
    void loadAsync(const char* name) {
        auto load = engine().loadSceneAsync(name);
        for (int i = 0; i < 20000 && scene().name() != name; ++i) {
            if (threaded_) std::this_thread::sleep_for(std::chrono::microseconds(100));
            frames(1);
        }
        ASSERT_EQ(scene().name(), name);
        ASSERT_FALSE(load->failed()) << load->error();
    }
    // The mesh in a few numbers: its size, and where a grid of points lands on it.
    std::vector<float> fingerprint() {
        std::vector<float> f{static_cast<float>(nav().polygonCount()), static_cast<float>(nav().tileCount())};
        for (float x = -14; x <= 14; x += 1.75f)
            for (float z = -14; z <= 14; z += 1.75f) {
                Vec3 p{-999.0f};
                nav().nearestPoint({x, 0, z}, &p, 0.5f);
                f.insert(f.end(), {p.x, p.y, p.z});
            }
        return f;
    }
    bool threaded_ = false;
};

constexpr const char* kBuiltAgain = "building its mesh again";

TEST_F(LoadedNavMeshTest, AnAsynchronousLoadBuildsTheSameMeshAsASynchronousOne) {
    engine().loadScene("Compound");
    ASSERT_TRUE(nav().hasMesh());
    const std::vector<float> expected = fingerprint();
    for (bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on a loader thread" : "stage by stage");
        threaded_ = threaded;
        restart();
        LogCapture log(LogLevel::Debug);
        loadAsync("Compound");
        // Ready with the scene: the mesh came with the load, built from the file.
        ASSERT_TRUE(nav().hasMesh());
        EXPECT_FALSE(log.contains(kBuiltAgain)) << "the file's colliders and the made scene's disagree";
        EXPECT_EQ(fingerprint(), expected);
        EXPECT_TRUE(scene().find("Walker")->getComponent<NavMeshAgent>()->isOnNavMesh());
    }
}

TEST_F(LoadedNavMeshTest, GeometryMovedByAnAwakeStepIsWhereTheMeshLeavesRoom) {
    LogCapture log(LogLevel::Debug);
    loadAsync("Shifting");
    EXPECT_TRUE(log.contains(kBuiltAgain));
    // The file puts a wall across the yard at x = 0; it wakes at x = 8.
    EXPECT_TRUE(nav().connected({-5, 0, 0}, {5, 0, 0}));
    EXPECT_FALSE(nav().connected({5, 0, 0}, {11, 0, 0}));
}

}  // namespace
}  // namespace rl::test

// Colliders, bodies and controllers made from a scene file, as a designer writes them.
#include <filesystem>

#include "engine/base/errors.h"
#include "physics_fixture.h"

namespace rl::test {
namespace {

using SceneFileTest = PhysicsFixture;

std::filesystem::path physicsScenes() { return std::filesystem::path(RIDGELINE_TEST_SCENES) / "physics"; }

float distanceTo(Vec3 origin, Vec3 direction) {
    RaycastHit hit;
    return Physics::raycast(origin, direction, &hit, kInfinity, kAllLayers) ? hit.distance : -1.0f;
}

TEST_F(SceneFileTest, EveryPhysicsComponentNamesItsDesignerFields) {
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "vertices", "triangles", "mesh"}},
        {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic"}},
        {"CharacterController", {"center", "height", "radius", "stepOffset", "slopeLimit", "skinWidth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ComponentClass* cls = ComponentClass::find(c.type);
        ASSERT_NE(cls, nullptr);
        std::vector<std::string> names;
        for (const FieldInfo& f : cls->fields) names.push_back(f.name);
        EXPECT_EQ(names, c.fields);
    }
}

TEST_F(SceneFileTest, ShapesBodiesAndControllersTakeTheirFieldsFromTheFile) {
    engine().loadSceneFile(physicsScenes() / "yard.json");
    EXPECT_NEAR(distanceTo({0, 1, 0}, kLeft), 2, 1e-3);        // the pole: a capsule along X, 6 long
    EXPECT_NEAR(distanceTo({0, 5, 7}, kDown), 4.5f, 1e-3);     // the ramp's mesh, half way up
    EXPECT_NEAR(distanceTo({0, 0.9f, -10}, kForward), 4.6f, 1e-3);  // the player's capsule
    EXPECT_EQ(distanceTo({5, 1, -5}, kForward), -1);           // the zone is a trigger
    EXPECT_FALSE(Physics::raycast({0, 0.9f, -10}, kForward, nullptr, 8, ~(1u << 8)));  // its layer masked out

    steps(100);
    SceneObject& crate = *scene().find("Crate");
    EXPECT_NEAR(crate.position().y, 0, 0.03f);  // its box sits half a unit above its origin
    EXPECT_NEAR(scene().find("Lamp")->position().y, 4, 1e-5);  // kinematic: held where it is
    auto& cc = *scene().find("Player")->getComponent<CharacterController>();
    EXPECT_FLOAT_EQ(cc.stepOffset, 0.35f);
    EXPECT_FLOAT_EQ(cc.slopeLimit, 50);
    EXPECT_FLOAT_EQ(cc.skinWidth, 0.05f);
}

TEST_F(SceneFileTest, AFieldOfTheWrongShapeIsALoadError) {
    try {
        engine().loadSceneFile(physicsScenes() / "bad_field.json");
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("size"), std::string::npos) << e.what();
    }
    EXPECT_EQ(world().colliderCount(), 0);
}

}  // namespace
}  // namespace rl::test

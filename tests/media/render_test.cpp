// Cameras, lights and mesh renderers: which camera is the main one, and their fields from a
// scene file.
#include <string>
#include <vector>

#include "engine/render/render.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

using Cameras = MediaFixture;

// One camera in a scene of several: how it stands, and whether it should be the main one.
struct Candidate {
    // The case table fills these by position and leaves the rest at their defaults, so {"C", true,
    // true, false} is tagged and active with a disabled camera. All four flags are bool, so
    // reordering them would change the cases without a compile error.
    std::string name;
    bool tagged = true;
    bool active = true;
    bool enabled = true;
    bool underInactiveParent = false;
};

struct MainCase {
    const char* what;
    std::vector<Candidate> cameras;
    const char* main;  // the object whose camera is main; nullptr for none
};

TEST_F(Cameras, MainIsTheFirstLiveCameraTaggedMainCamera) {
    const MainCase cases[] = {
        {"no camera", {}, nullptr},
        {"untagged only", {{"A", false}}, nullptr},
        {"tagged on an inactive object", {{"A", true, false}}, nullptr},
        {"tagged but disabled", {{"A", true, true, false}}, nullptr},
        {"tagged under an inactive parent", {{"A", true, true, true, true}}, nullptr},
        {"the live one among dead ones", {{"A", true, false}, {"B", false}, {"C", true, true, false}, {"D"}}, "D"},
        {"the first of two live ones", {{"A"}, {"B"}}, "A"},
        {"an untagged one made first does not count", {{"A", false}, {"B"}}, "B"},
    };
    for (const MainCase& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& root = make("Root");
        SceneObject& off = make("Off", &root);
        // A candidate placed under this object keeps its own active flag, so that case fails to be
        // live through its parent alone.
        off.setActive(false);
        for (const Candidate& k : c.cameras) {
            SceneObject& o = make(k.name, k.underInactiveParent ? &off : &root);
            if (k.tagged) o.setTag("MainCamera");
            Camera& camera = o.addComponent<Camera>();
            camera.setEnabled(k.enabled);
            o.setActive(k.active);
        }
        Camera* main = Camera::main();
        if (!c.main) EXPECT_EQ(main, nullptr);
        else {
            // A fatal check, because the next line dereferences main; on failure it ends the whole
            // test and the later cases do not run.
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->object().name(), c.main);
        }
        // Each case must start without the cameras of the one before: a live D left over from the
        // sixth case would stand ahead of A in the seventh.
        scene().destroy(root);
        frames(1);
    }
}

TEST_F(Cameras, AnObjectWithTwoCamerasGivesItsLiveOne) {
    SceneObject& eye = make("Eye");
    eye.setTag("MainCamera");
    Camera& first = eye.addComponent<Camera>();
    Camera& second = eye.addComponent<Camera>();
    first.setEnabled(false);
    // Both cameras share one object, so its name could not tell them apart and the addresses are
    // compared.
    EXPECT_EQ(Camera::main(), &second);
    // Switching the first one back on makes it main again: the order of the components decides,
    // not which was enabled last.
    first.setEnabled(true);
    EXPECT_EQ(Camera::main(), &first);
}

// Up to the destroy call no frame runs between a change and its check, so main() has to answer
// from the state at the moment of the call.
TEST_F(Cameras, MainFollowsTheCamerasComingAndGoing) {
    SceneObject& world = make("World");
    world.setTag("MainCamera");
    Camera& worldCamera = world.addComponent<Camera>();
    SceneObject& scope = make("Scope");
    Camera& scopeCamera = scope.addComponent<Camera>();
    EXPECT_EQ(Camera::main(), &worldCamera);
    world.setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    // The camera was added before its object got the tag, so a tag read only when the component is
    // added would miss it.
    scope.setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &scopeCamera);
    world.setActive(true);
    // Two tagged cameras are live here; the test asks only that one is found, not which.
    EXPECT_NE(Camera::main(), nullptr);
    scene().destroy(scope);
    world.setTag("Untagged");
    frames(1);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(CamerasWithoutEngine, ThereIsNoMainCamera) {
    // A plain TEST without the fixture; an engine still alive from elsewhere would make the next
    // check meaningless, so the test stops here.
    ASSERT_FALSE(Engine::exists());
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(Cameras, RenderComponentsTakeTheirFieldsFromSceneFiles) {
    engine().loadSceneFile(mediaScenes() / "interface.json");
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->object().name(), "Eye");
    EXPECT_EQ(camera->fieldOfView, 45.0f);
    // 0.3 has no exact binary form, hence the tolerant comparison; the numbers compared with
    // EXPECT_EQ are exact in a float.
    EXPECT_FLOAT_EQ(camera->nearClip, 0.3f);
    EXPECT_EQ(camera->farClip, 300.0f);
    EXPECT_EQ(camera->depth, 1.0f);
    auto* light = camera->object().getComponent<Light>();
    auto* mesh = camera->object().getComponent<MeshRenderer>();
    ASSERT_TRUE(light && mesh);
    EXPECT_EQ(light->intensity, 2.0f);
    EXPECT_EQ(light->range, 25.0f);
    EXPECT_EQ(light->type, Light::Type::Point);
    EXPECT_EQ(mesh->mesh, "crate");
    EXPECT_EQ(mesh->material, "wood");
    EXPECT_EQ(mesh->color, Vec4(0.5f, 0.5f, 0.5f, 1));
}

}  // namespace
}  // namespace rl::test

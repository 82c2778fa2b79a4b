// Models from glTF files: the game's own crate, and a small skinned fixture whose bones, weights,
// clip and marker sit where its script put them once mirrored into the game's left-handed space.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/animation/clip_animation.h"
#include "engine/base/errors.h"
#include "engine/engine.h"
#include "engine/render/model.h"
#include "engine/render/model_rig.h"
#include "support/temp_folder.h"

namespace rl::test {
namespace {

const std::filesystem::path kFixture = std::filesystem::path(RIDGELINE_TEST_SCENES) / "models" / "content" / "models" / "bend.glb";

// Every triangle winds so that cross(b - a, c - a) points the way its vertices' normals do.
int trianglesFacingIn(const MeshData& mesh) {
    int wrong = 0;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::dot(face, a.normal + b.normal + c.normal) < 0) ++wrong;
    }
    return wrong;
}

TEST(ModelTest, TheCrateStandsOnItsOriginFacesOutAndWearsItsPaintedPlanks) {
    const Model crate = readModel(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "models" / "crate.glb");
    EXPECT_EQ(crate.name, "crate");
    ASSERT_FALSE(crate.meshes.empty());
    Vec3 lo(1e9f), hi(-1e9f);
    for (const ModelMesh& m : crate.meshes) {
        EXPECT_EQ(trianglesFacingIn(m.mesh), 0) << m.name;
        EXPECT_FALSE(m.skinned());
        for (const MeshVertex& v : m.mesh.vertices) {
            const Vec3 p = Vec3(crate.nodes[static_cast<std::size_t>(m.node)].rest * Vec4(v.position, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // One metre a side, standing on y = 0 (Blender's z became the game's y).
    EXPECT_NEAR(lo.y, 0, 0.02f);
    EXPECT_NEAR(hi.y, 1, 0.02f);
    EXPECT_NEAR(hi.x - lo.x, 1, 0.02f);
    EXPECT_NEAR(hi.z - lo.z, 1, 0.02f);
    const auto planks = std::find_if(crate.materials.begin(), crate.materials.end(), [](const MaterialInfo& m) { return m.name == "crate/CratePlanks"; });
    ASSERT_NE(planks, crate.materials.end());
    ASSERT_TRUE(planks->image);
    EXPECT_EQ(planks->image->width, 256);
    EXPECT_TRUE(planks->image->rgba.empty()) << "decoded only when something draws it";
    EXPECT_EQ(decodedImage(*planks->image).rgba.size(), 256u * 256u * 4u);
}

TEST(ModelTest, ASkinnedFixtureKeepsItsBonesWeightsClipAndMarkerMirroredIntoTheGamesSpace) {
    const Model bend = readModel(kFixture);
    ASSERT_EQ(bend.bones.size(), 2u);
    EXPECT_EQ(bend.nodes[static_cast<std::size_t>(bend.bones[0].node)].name, "Lower");
    EXPECT_EQ(bend.nodes[static_cast<std::size_t>(bend.bones[1].node)].name, "Upper");
    // A bone's inverse bind undoes its rest place: the upper bone starts 1 m up.
    const Mat4 upperRest = bend.nodes[static_cast<std::size_t>(bend.bones[1].node)].rest;
    const Mat4 skinSpace = upperRest * bend.bones[1].inverseBind;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(skinSpace[c][r], c == r ? 1.0f : 0.0f, 1e-3f) << c << "," << r;
    EXPECT_NEAR(upperRest[3].y, 1, 1e-3f);

    ASSERT_EQ(bend.meshes.size(), 1u);
    const ModelMesh& bar = bend.meshes[0];
    ASSERT_TRUE(bar.skinned());
    for (const Vec4& w : bar.mesh.weights) EXPECT_NEAR(w.x + w.y + w.z + w.w, 1, 1e-4f);
    EXPECT_EQ(trianglesFacingIn(bar.mesh), 0);
    EXPECT_NEAR(bend.materials[static_cast<std::size_t>(bar.material)].colour.r, 0.8f, 0.01f);
    EXPECT_GT(bend.materials[static_cast<std::size_t>(bar.material)].shininess, 16);  // smooth metal shines

    // Blender's -X, the bar's right as it faces the viewer, is the game's +x.
    const ModelNode* tip = bend.findNode("Tip");
    ASSERT_NE(tip, nullptr);
    EXPECT_NEAR(tip->rest[3].x, 0.1f, 1e-3f);
    EXPECT_NEAR(tip->rest[3].y, 2, 1e-3f);

    const ModelClip* clip = bend.findClip("bend");
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->length, 1, 0.05f);
    const auto upper = std::find_if(clip->channels.begin(), clip->channels.end(), [&](const ModelChannel& c) { return c.node == bend.bones[1].node; });
    ASSERT_NE(upper, clip->channels.end());
    ASSERT_FALSE(upper->rotations.empty());
    // Its last key turns it a quarter round about x; the mirror keeps that axis and turns the sense.
    const Quat last = upper->rotations.back() * glm::inverse(upper->rotations.front());
    EXPECT_NEAR(std::fabs(glm::angle(last)), glm::radians(90.0f), 0.02f);
    EXPECT_NEAR(std::fabs(glm::axis(last).x), 1, 1e-3f);
}

TEST(ModelTest, ARigMakesTheNodesObjectsItsClipBendsThemAndThePaletteBendsTheSkin) {
    const std::filesystem::path content = kFixture.parent_path().parent_path();
    Engine engine(EngineOptions{.contentDir = content});
    SceneObject& o = engine.scene().createObject("Bar");
    o.setActive(false);  // woken with its fields set, as a scene file's objects are
    auto& rig = o.addComponent<ModelRig>();
    rig.model = "bend";
    std::string why;
    auto& animation = o.addComponent<ClipAnimation>();
    animation.clip = findAnimationClip(engine.content(), "bend/bend", why);
    ASSERT_TRUE(animation.clip) << why;
    animation.clips = {animation.clip};
    o.setActive(true);
    engine.step(1.0f / 60);

    // The named points of the model are objects under the rig, where the model put them.
    ASSERT_NE(rig.node("Tip"), nullptr);
    EXPECT_NEAR(rig.node("Tip")->position().x, 0.1f, 1e-3f);
    SceneObject* upper = rig.node("Upper");
    ASSERT_NE(upper, nullptr);

    // The top of the bar, all on the upper bone: after the clip's second it has swung a
    // quarter round the joint 1 m up.
    const ModelMesh& bar = rig.modelData()->meshes[0];
    std::size_t top = 0;
    for (std::size_t v = 0; v < bar.mesh.vertices.size(); ++v)
        if (bar.mesh.vertices[v].position.y > bar.mesh.vertices[top].position.y) top = v;
    const auto skinned = [&](std::size_t v) {
        Vec4 at(0.0f);
        for (int k = 0; k < 4; ++k)
            at += bar.mesh.weights[v][k] * (rig.palette()[static_cast<std::size_t>(bar.mesh.joints[v][k])] * Vec4(bar.mesh.vertices[v].position, 1));
        return Vec3(at);
    };
    EXPECT_NEAR(skinned(top).y, bar.mesh.vertices[top].position.y, 1e-3f) << "at rest, the palette leaves the skin as it is";
    for (int i = 0; i < 70; ++i) engine.step(1.0f / 60);
    const Vec3 swung = skinned(top);
    EXPECT_NEAR(swung.y, 1.0f, 0.12f);
    EXPECT_NEAR(std::fabs(swung.z), 1.0f, 0.12f);

    // Names that are not there are refused with the reason.
    EXPECT_FALSE(findAnimationClip(engine.content(), "bend/wave", why));
    EXPECT_EQ(why, "model \"bend\" has no clip \"wave\"");
    EXPECT_FALSE(findAnimationClip(engine.content(), "bend/bend/backwards", why));
    EXPECT_FALSE(findAnimationClip(engine.content(), "statue/bend", why));
    EXPECT_NE(why.find("no model \"statue\""), std::string::npos) << why;
}

TEST(ModelTest, AFileThatIsNotAModelIsRefusedWithItsName) {
    TempFolder dir;
    const auto bad = dir.dir() / "broken.glb";
    std::ofstream(bad) << "not a model";
    try {
        readModel(bad);
        FAIL() << "read a broken file";
    } catch (const LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("broken.glb: cannot be read"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace rl::test

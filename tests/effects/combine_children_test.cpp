// Merging static scenery: one mesh per material, the same triangles in the same places, the
// parts' renderers off and everything else about them left alone.
#include <algorithm>

#include "effects_fixture.h"
#include "engine/physics/physics.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render.h"
#include "engine/render/render_stats.h"
#include "engine/scene/scene.h"

namespace {

// SetUp loads the scenery but runs no frame. The merge happens during the first frame, so what a
// test reads before frames(1) is the unmerged scene and what it reads after is the result.
class CombineChildrenTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        load("scenery.json");
    }
    // The path must name an object that the scene's find can return, since the pointer is
    // dereferenced unchecked.
    rl::SceneObject& obj(const char* path) { return *engine().scene().find(path); }
    static int triangles(const rl::MeshRenderer& r) { return r.meshData()->triangles(); }
    // Looks at direct children only and matches the object's name, "Combined mesh". The mesh data
    // checked on the root in the Shed test is spelled "Combined Mesh", so the two strings are not
    // interchangeable.
    std::vector<rl::MeshRenderer*> combined(const char* root) {
        std::vector<rl::MeshRenderer*> out;
        for (rl::SceneObject* c : obj(root).children())
            if (c->name() == "Combined mesh") out.push_back(c->getComponent<rl::MeshRenderer>());
        return out;
    }
};

TEST_F(CombineChildrenTest, ThreeMaterialsMakeThreeMergedChildrenAndTheTrianglesStay) {
    // Has to be counted before the first frame, while the parts still draw themselves.
    const int before = rl::countFrame(engine().scene()).triangles;
    frames(1);
    const auto merged = combined("Block");
    ASSERT_EQ(merged.size(), 3u) << "concrete, wood, wood tinted red";
    auto tri = [](const char* mesh) { return rl::findPrimitiveMesh(mesh)->triangles(); };
    std::vector<int> counts;
    for (auto* r : merged) counts.push_back(triangles(*r));
    // Sorting makes the check independent of the order the children were made in. The expected
    // list is ascending whatever the primitives' counts are: two lone cubes, then a cube with a
    // cylinder and a sphere added.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<int>{tri("cube"), tri("cube"), tri("cube") + tri("cylinder") + tri("sphere")}));
    // Parts merged are off; the disabled, inactive and mesh-less ones are as they were.
    EXPECT_FALSE(obj("Block/Wall").getComponent<rl::MeshRenderer>()->enabled());
    EXPECT_FALSE(obj("Block/Pillar/Cap").getComponent<rl::MeshRenderer>()->enabled());
    EXPECT_TRUE(obj("Block/Bare").getComponent<rl::MeshRenderer>()->enabled());
    EXPECT_TRUE(obj("Block/Wall").getComponent<rl::BoxCollider>()->enabled());
    EXPECT_EQ(rl::countFrame(engine().scene()).triangles, before) << "the same surfaces are drawn";
}

TEST_F(CombineChildrenTest, MergedVerticesSitWhereThePartsWere) {
    // The wall's corners in the world, before and after.
    rl::SceneObject& wall = obj("Block/Wall");
    // Taken through the wall's own transform before the merge, as the world position to look for
    // afterwards.
    const rl::Vec3 corner = wall.transformPoint({0.5f, 0.5f, 0.5f});
    frames(1);
    for (rl::MeshRenderer* r : combined("Block")) {
        if (r->material != "concrete") continue;
        const rl::Mat4& toWorld = r->object().localToWorld();
        const auto& v = r->meshData()->vertices;
        // Merged vertices are relative to the object that holds the mesh, so each goes through its
        // localToWorld before comparing. The tolerance absorbs rounding from the two conversions.
        const bool found = std::any_of(v.begin(), v.end(), [&](const rl::MeshVertex& m) {
            return rl::distance(rl::transformPoint(toWorld, m.position), corner) < 1e-3f;
        });
        EXPECT_TRUE(found);
    }
}

TEST_F(CombineChildrenTest, OneMaterialGoesOnTheRootAndAGroupWithNothingStaysAsItWas) {
    frames(1);
    EXPECT_TRUE(combined("Shed").empty());
    auto* root = obj("Shed").getComponent<rl::MeshRenderer>();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->enabled());
    EXPECT_EQ(root->material, "metal");
    EXPECT_EQ(root->meshData()->name, "Combined Mesh");
    // The sum shows that both parts went into the root's mesh, not just the first one found.
    EXPECT_EQ(triangles(*root), rl::findPrimitiveMesh("cube")->triangles() + rl::findPrimitiveMesh("plane")->triangles());
    EXPECT_EQ(obj("Empty").getComponent<rl::MeshRenderer>(), nullptr);
    EXPECT_TRUE(obj("Empty").children().size() == 1);
}

}  // namespace

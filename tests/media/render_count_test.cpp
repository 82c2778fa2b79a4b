// What the renderer draws, worked out without a GPU: the primitive meshes, the cameras' order
// and what each one draws, the batches, and the figures a frame costs.
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/particles.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render.h"
#include "engine/render/render_stats.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// For known mesh names only: the lookup gives a pointer, which is used here unchecked.
int triangles(const char* mesh) { return findPrimitiveMesh(mesh)->triangles(); }

// ---------------------------------------------------------------------------------------------
// Primitive meshes

struct MeshCase {
    const char* name;
    int triangles;
    Vec3 low, high;  // bounds
};

TEST(PrimitiveMeshes, HaveUnitSizesAndTheirTriangleCounts) {
    // The cube's 12 are two triangles for each of six faces, and the terrain has two per grid
    // cell. The terrain's upper bound of 1 is a limit its hills stay under, not a height they must
    // reach.
    const MeshCase cases[] = {
        {"cube", 12, Vec3(-0.5f), Vec3(0.5f)},
        {"sphere", 720, Vec3(-0.5f), Vec3(0.5f)},
        {"cylinder", 96, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"capsule", 768, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {"cone", 48, Vec3(-0.5f), Vec3(0.5f)},
        {"plane", 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"quad", 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {"terrain", 2 * kTerrainCells * kTerrainCells, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
    };
    // A primitive added without a row here fails at this line.
    ASSERT_EQ(primitiveMeshNames().size(), std::size(cases));
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshData* mesh = findPrimitiveMesh(c.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->triangles(), c.triangles);
        // The bounds start inside out, so the first vertex sets both of them.
        Vec3 low(1e9f), high(-1e9f);
        for (const MeshVertex& v : mesh->vertices) {
            low = glm::min(low, v.position);
            high = glm::max(high, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
        }
        // The cone's rim and round shapes reach their bounds at whole segments only.
        EXPECT_TRUE(approxEqual(low, c.low, 1e-3f)) << low.x << " " << low.y << " " << low.z;
        // For the terrain only the height is held to a limit, since how high its hills rise
        // depends on the height function.
        if (std::string(c.name) != "terrain") EXPECT_TRUE(approxEqual(high, c.high, 1e-3f)) << high.x << " " << high.y << " " << high.z;
        else EXPECT_LE(high.y, 1);
        // An index past the end would read outside the vertices. ASSERT stops at the first bad one
        // instead of reporting thousands.
        for (std::uint32_t i : mesh->indices) ASSERT_LT(i, mesh->vertices.size());
    }
}

TEST(PrimitiveMeshes, FacesWindOutwardsAlongTheirNormals) {
    for (const std::string& name : primitiveMeshNames()) {
        SCOPED_TRACE(name);
        const MeshData& mesh = *findPrimitiveMesh(name);
        // The convex shapes enclose their own origin, so for them outwards also means away from
        // (0, 0, 0). The flat meshes and the terrain have no inside, so only their normals can be
        // compared.
        const bool convex = name != "plane" && name != "quad" && name != "terrain";
        int wrong = 0;
        for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
            const MeshVertex &a = mesh.vertices[mesh.indices[t]], &b = mesh.vertices[mesh.indices[t + 1]],
                             &c = mesh.vertices[mesh.indices[t + 2]];
            const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
            const Vec3 centre = (a.position + b.position + c.position) / 3.0f;
            // Zero counts as wrong too, which also catches triangles without area, whose cross
            // product has no direction.
            if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++wrong;
            // This catches a mesh whose winding and normals are both turned inwards, which the
            // check above would let through. One triangle may be counted twice, but only a count
            // of zero passes.
            if (convex && glm::dot(face, centre) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        if (convex) {
            for (const MeshVertex& v : mesh.vertices) EXPECT_GT(glm::dot(v.normal, v.position), 0);
        }
    }
    // The flat ones face where their names say.
    EXPECT_EQ(findPrimitiveMesh("plane")->vertices[0].normal, kUp);
    EXPECT_EQ(findPrimitiveMesh("quad")->vertices[0].normal, kBack);
}

TEST(PrimitiveMeshes, TerrainIsAFlatFloorRingedByHills) {
    const MeshData& terrain = *findPrimitiveMesh("terrain");
    float rimHighest = 0;
    for (const MeshVertex& v : terrain.vertices) {
        // Distance in the square sense, by the larger of the two axes: 0 at the centre and 1 at
        // the rim, as the mesh reaches 0.5 each way. A vertex at x = 0.25, z = 0.1 gives 0.5 and
        // still belongs to the floor.
        const float fromCentre = 2 * std::max(std::fabs(v.position.x), std::fabs(v.position.z));
        // The mesh has to follow the height function, or whatever asks terrainHeight would get
        // another surface than the one drawn.
        EXPECT_FLOAT_EQ(v.position.y, terrainHeight(v.position.x, v.position.z));
        if (fromCentre <= 0.5f) {
            EXPECT_EQ(v.position.y, 0);
        }
        // Only the outermost strip counts towards the rim's height.
        if (fromCentre >= 0.95f) rimHighest = std::max(rimHighest, v.position.y);
        EXPECT_GT(v.normal.y, 0);
    }
    // One hill above half height is enough; the rim may dip elsewhere.
    EXPECT_GT(rimHighest, 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Cameras

struct ProjectionCase {
    const char* what;
    float yaw;
    Vec3 point;
    int right, up;  // expected sign of the point's place on screen
};

TEST(CameraMatrices, WorldPointsLandWhereALeftHandedCameraSeesThem) {
    // A yaw of 90 turns the view to +X and puts -Z on the right. A yaw of 180 looks along -Z with
    // +X on the left, so (2, -1, -10) lands left and below: -1, -1.
    const ProjectionCase cases[] = {
        {"straight ahead", 0, {0, 0, 10}, 0, 0},
        {"to the right", 0, {2, 0, 10}, 1, 0},
        {"above", 0, {0, 2, 10}, 0, 1},
        {"turned right: ahead is +X", 90, {10, 0, 0}, 0, 0},
        {"turned right: -Z is on the right", 90, {10, 0, -2}, 1, 0},
        {"turned round: +X is on the left", 180, {2, -1, -10}, -1, -1},
    };
    Engine engine;
    Scene& scene = engine.scene();
    SceneObject& eye = scene.createObject("Eye");
    Camera& camera = eye.addComponent<Camera>();
    camera.nearClip = 0.5f;
    camera.farClip = 100;
    // Values this near zero count as the centre, because the sine and cosine of a quarter turn
    // leave rounding crumbs.
    const auto sign = [](float v) { return std::fabs(v) < 1e-4f ? 0 : (v > 0 ? 1 : -1); };
    for (const ProjectionCase& c : cases) {
        SCOPED_TRACE(c.what);
        eye.setEulerAngles({0, c.yaw, 0});
        // World to camera, then camera to clip space; the order of the product matters. 1.5 is the
        // width-to-height ratio.
        const Vec4 clip = projectionMatrix(camera, 1.5f) * viewMatrix(eye) * Vec4(c.point, 1);
        // Checked before the divisions by w: a negative w would flip the signs of both screen
        // coordinates.
        ASSERT_GT(clip.w, 0) << "in front of the camera";
        EXPECT_EQ(sign(clip.x / clip.w), c.right);
        EXPECT_EQ(sign(clip.y / clip.w), c.up);
        // Depth runs from -1 to 1 between the clip planes, as OpenGL has it.
        EXPECT_GT(clip.z / clip.w, -1);
        EXPECT_LT(clip.z / clip.w, 1);
    }
    // The last case left the eye turned round.
    eye.setEulerAngles({0, 0, 0});
    const Mat4 viewProjection = projectionMatrix(camera, 1.5f) * viewMatrix(eye);
    const auto depth = [&](float z) {
        const Vec4 clip = viewProjection * Vec4(0, 0, z, 1);
        return clip.z / clip.w;
    };
    // The near plane at 0.5 maps to -1 and the far plane at 100 to 1.
    EXPECT_NEAR(depth(0.5f), -1, 1e-4f);
    EXPECT_NEAR(depth(100), 1, 1e-4f);
    EXPECT_LT((viewProjection * Vec4(0, 0, -5, 1)).w, 0) << "behind the camera";
}

// ---------------------------------------------------------------------------------------------
// The frame plan

// A pass as one line: "Camera clear sky: plane/sand cube/wood*3 | quad/smoke".
std::string describe(const CameraPass& pass) {
    // The words come in a fixed order, so the tests can compare whole lines, and a changed flag,
    // order or batch shows up in the failure text.
    std::string s = pass.camera->object().name();
    if (pass.overlay) s += " overlay";
    if (pass.clearColour) s += " clear";
    if (pass.drawSky) s += " sky";
    s += ":";
    for (const DrawBatch& b : pass.opaque) {
        s += " " + b.mesh->name + "/" + std::string(b.material->name);
        // The count appears only above one, so "cube/concrete" is a batch of a single instance.
        if (b.instances.size() > 1) s += "*" + std::to_string(b.instances.size());
    }
    // Written even when nothing blended follows, so such a pass ends in " |".
    s += " |";
    for (const DrawBatch& b : pass.blended) {
        s += " " + b.mesh->name + "/" + std::string(b.material->name);
        if (b.instances.size() > 1) s += "*" + std::to_string(b.instances.size());
    }
    return s;
}

// One line per pass in the plan's order; a plan without cameras gives an empty list.
std::vector<std::string> describe(const FramePlan& plan) {
    std::vector<std::string> lines;
    for (const CameraPass& pass : plan.passes) lines.push_back(describe(pass));
    return lines;
}

class FramePlans : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        // Comes after the base SetUp, which makes the engine. The tests rely on the objects, paths
        // and order in this scene.
        engine().loadSceneFile(mediaScenes() / "render_rig.json");
    }
    // The path must exist in the scene: the result of find is dereferenced unchecked.
    SceneObject& object(const char* path) { return *scene().find(path); }
    Camera& camera(const char* path) { return *object(path).getComponent<Camera>(); }
};

// What the world camera draws of the rig besides the guns, in the order of the opaque batches. A
// change to the rig scene has to be followed here.
const char* const kWorld = "plane/sand cube/wood*3 cube/concrete";
// Blended draws go from far to near: the smoke at 20 m, then the blood at 8 m.
const char* const kBlendedWorld = "quad/smoke plane/blood";

struct PlanCase {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture anything and get the scene as
    // their argument.
    void (*change)(Scene&);
    std::vector<std::string> passes;
};

TEST_F(FramePlans, CamerasDrawInDepthOrderAndTheWeaponCameraOnlyTheGuns) {
    using namespace std::string_literals;
    // Who draws the guns depends on which cameras are live. While the weapon camera overlays the
    // world camera, it draws them alone, without clearing or sky. When either of the two is off,
    // the other draws everything, clearing and sky included. The bullet camera comes last, draws
    // its own sky without clearing, and leaves the guns out.
    const PlanCase cases[] = {
        {"world and weapon camera",
         [](Scene&) {},
         {"Camera clear sky: "s + kWorld + " | " + kBlendedWorld,
          "WeaponCamera overlay: cube/gunmetal cylinder/gunmetal | quad/muzzleflash"}},
        {"weapon camera off: the world camera draws the guns too",
         [](Scene& s) { s.find("Rig/Player/Camera/WeaponCamera")->getComponent<Camera>()->setEnabled(false); },
         {"Camera clear sky: "s + kWorld + " cube/gunmetal cylinder/gunmetal | " + kBlendedWorld + " quad/muzzleflash"}},
        {"bullet camera shown: a full view over the others, without the guns",
         [](Scene& s) { s.find("Rig")->findChild("BulletCamera")->setActive(true); },
         {"Camera clear sky: "s + kWorld + " | " + kBlendedWorld,
          "WeaponCamera overlay: cube/gunmetal cylinder/gunmetal | quad/muzzleflash",
          "BulletCamera sky: "s + kWorld + " | " + kBlendedWorld}},
        {"world camera off: the weapon camera rides nothing and views everything",
         [](Scene& s) { s.find("Rig/Player/Camera")->getComponent<Camera>()->setEnabled(false); },
         {"WeaponCamera clear sky: "s + kWorld + " cube/gunmetal cylinder/gunmetal | " + kBlendedWorld + " quad/muzzleflash"}},
        {"player hidden: no camera, nothing drawn", [](Scene& s) { s.find("Rig/Player")->setActive(false); }, {}},
    };
    for (const PlanCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded afresh for each case, or a camera switched off by one change would stay off in
        // the next.
        engine().loadSceneFile(mediaScenes() / "render_rig.json");
        c.change(scene());
        EXPECT_EQ(describe(planFrame(scene())), c.passes);
    }
}

TEST_F(FramePlans, CountIsOneDrawPerBatchPlusTheSky) {
    const RenderStats stats = countFrame(scene());
    // World: sky, three opaque batches, two blended marks. Weapon: two batches and the flash.
    EXPECT_EQ(stats.drawCalls, 1 + 3 + 2 + 2 + 1);
    // The sky is one triangle, and the four cubes are three crates and the concrete block. With
    // the marks and the weapon pass that makes 1 + 2 + 48 + 2 + 2 + 12 + 96 + 2 = 165.
    EXPECT_EQ(stats.triangles, 1 + triangles("plane") + 4 * triangles("cube") + triangles("quad") + triangles("plane") +
                                   triangles("cube") + triangles("cylinder") + triangles("quad"));
    // Moving things changes the order of blended draws, never the cost.
    object("Rig/Player").setPosition({0, 0, 40});
    // From z = 40 the blood is the farther mark and the smoke the nearer, so the two trade places
    // in the blended order.
    const RenderStats moved = countFrame(scene());
    EXPECT_EQ(moved.drawCalls, stats.drawCalls);
    EXPECT_EQ(moved.triangles, stats.triangles);
    EXPECT_EQ(describe(planFrame(scene()).passes[0]), std::string("Camera clear sky: ") + kWorld + " | plane/blood quad/smoke");
}

TEST_F(FramePlans, InstancesKeepTheirRenderersColourAndPose) {
    const FramePlan plan = planFrame(scene());
    // The second opaque batch of kWorld, cube/wood*3.
    const DrawBatch& crates = plan.passes[0].opaque[1];
    ASSERT_EQ(crates.instances.size(), 3u);
    // The three crates share one draw, so a colour of its own must travel with the instance, not
    // with the batch.
    EXPECT_EQ(crates.instances[2].colour, Vec4(1, 0, 0, 1));
    // glm stores matrices by column, and column 3 holds the position.
    EXPECT_EQ(Vec3(crates.instances[2].model[3]), Vec3(0, 1.5f, 12));
}

TEST_F(FramePlans, BlendedNeighboursOfOneMaterialAreOneDrawInTheirOrder) {
    struct Mark {
        const char* name;
        const char* mesh;
        const char* material;
        Vec3 at;
    };
    // Far to near: Smoke2, Smoke, Blood2, Smoke3, Blood (the scene's own Smoke at 20 m and
    // Blood at 8 m): a blood mark between smokes keeps them apart, or the picture would change.
    for (const Mark& m : {Mark{"Smoke2", "quad", "smoke", {0, 2, 25}}, Mark{"Blood2", "plane", "blood", {1, 0.01f, 17}},
                          Mark{"Smoke3", "quad", "smoke", {0, 2, 14}}}) {
        SceneObject& o = make(m.name);
        o.setPosition(m.at);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = m.mesh;
        r.material = m.material;
    }
    const FramePlan plan = planFrame(scene());
    // Five marks make four draws: only Smoke2 and Smoke are neighbours in depth order, while
    // Blood2 keeps Smoke3 from joining them.
    EXPECT_EQ(describe(plan.passes[0]), std::string("Camera clear sky: ") + kWorld + " | quad/smoke*2 plane/blood quad/smoke plane/blood");
    const DrawBatch& smokes = plan.passes[0].blended[0];
    ASSERT_EQ(smokes.instances.size(), 2u);
    EXPECT_EQ(Vec3(smokes.instances[0].model[3]), Vec3(0, 2, 25));  // the farther first
    EXPECT_EQ(Vec3(smokes.instances[1].model[3]), Vec3(0, 2, 20));
    // The sky, three opaque batches and four blended ones for the world, then the weapon camera's
    // two batches and its flash: 11.
    EXPECT_EQ(plan.stats.drawCalls, 1 + 3 + 4 + 2 + 1);
}

TEST_F(FramePlans, AParticleBurstIsSortedAsOneAndDrawnAsOne) {
    // A burst 22 m out whose flashes lie at 26 m and 18 m, either side of the scene's smoke at
    // 20 m: one particle at a time that would be three draws, the burst whole is one.
    SceneObject& burst = make("Burst");
    burst.setPosition({0, 2, 22});
    burst.addComponent<ParticleBurst>();
    // The nearer particle is made first, so the far-to-near order checked below has to come from
    // sorting and not from creation. No frame is stepped, so the burst adds no particles of its
    // own.
    for (float z : {18.0f, 26.0f}) {
        SceneObject& particle = make("Particle", &burst);
        particle.setPosition({0, 2, z});
        auto& r = particle.addComponent<MeshRenderer>();
        r.mesh = "quad";
        r.material = "muzzleflash";
    }
    const FramePlan plan = planFrame(scene());
    // The whole burst takes its place by its own 22 m, ahead of the smoke at 20 m.
    EXPECT_EQ(describe(plan.passes[0]), std::string("Camera clear sky: ") + kWorld + " | quad/muzzleflash*2 quad/smoke plane/blood");
    const DrawBatch& flashes = plan.passes[0].blended[0];
    ASSERT_EQ(flashes.instances.size(), 2u);
    EXPECT_EQ(Vec3(flashes.instances[0].model[3]).z, 26);  // within the burst, the farther first
    EXPECT_EQ(Vec3(flashes.instances[1].model[3]).z, 18);
}

TEST_F(FramePlans, UnknownNamesDrawACubeWithDefaultAndWarnOnce) {
    // Two objects share the same wrong names, so a warning given per object would be counted
    // twice.
    for (const char* name : {"Odd1", "Odd2"}) {
        auto& r = make(name).addComponent<MeshRenderer>();
        r.mesh = "no-such-mesh";
        r.material = "no-such-material";
    }
    LogCapture log(LogLevel::Warn);
    // Planned once for its warnings alone; the second plan shows that they are not repeated every
    // frame.
    planFrame(scene());
    const FramePlan plan = planFrame(scene());
    // Both objects fall back to the same mesh and material, so they share one batch.
    EXPECT_EQ(describe(plan.passes[0]), std::string("Camera clear sky: ") + kWorld + " cube/default*2 | " + kBlendedWorld);
    int meshWarnings = 0, materialWarnings = 0;
    for (const LogLine& line : log.lines()) {
        // The comparison adds 1 for a line that names the mesh and 0 otherwise.
        meshWarnings += line.text.find("\"no-such-mesh\"") != std::string::npos;
        materialWarnings += line.text.find("\"no-such-material\"") != std::string::npos;
    }
    EXPECT_EQ(meshWarnings, 1);
    EXPECT_EQ(materialWarnings, 1);
}

TEST_F(FramePlans, CollidersAreDrawnOnlyWhenAskedAndOnlyWithoutAMesh) {
    SceneObject& box = make("Box");
    box.setPosition({0, 0, 50});
    box.addComponent<BoxCollider>().size = {4, 2, 1};
    // Triggers stay out of the debug drawing: the expected line below has a single cube/debug, for
    // the solid box.
    make("Trigger").addComponent<BoxCollider>().isTrigger = true;
    SceneObject& meshed = make("Meshed");
    meshed.addComponent<BoxCollider>();
    // An object with a mesh of its own shows that mesh and not its collider as well.
    meshed.addComponent<MeshRenderer>().mesh = "sphere";
    auto& capsule = make("Lying").addComponent<CapsuleCollider>();
    capsule.direction = 2;
    capsule.height = 4;

    const std::string meshes = std::string("Camera clear sky: ") + kWorld + " sphere/default";
    EXPECT_EQ(describe(planFrame(scene()).passes[0]), meshes + " | " + kBlendedWorld);
    const FramePlan plan = planFrame(scene(), {.drawColliders = true});
    // The collider batches stand among the opaque ones in scene order, which the indices 3 and 5
    // below count on.
    EXPECT_EQ(describe(plan.passes[0]), std::string("Camera clear sky: ") + kWorld + " cube/debug sphere/default capsule/debug | " + kBlendedWorld);
    const DrawBatch& boxes = plan.passes[0].opaque[3];
    // The unit cube's corner at 0.5 is scaled by the size (4, 2, 1) to (2, 1, 0.5) and moved by
    // the box's z of 50.
    EXPECT_EQ(boxes.instances[0].model * Vec4(0.5f, 0.5f, 0.5f, 1), Vec4(2, 1, 50.5f, 1));
    // The capsule lies along Z: its 2-high mesh stretched to 4.
    const Mat4& lying = plan.passes[0].opaque[5].instances[0].model;
    // With w = 0 the position drops out and only turn and scale act: the mesh's top at y = 1 lands
    // at z = 2, half of the height 4.
    EXPECT_TRUE(approxEqual(Vec3(lying * Vec4(0, 1, 0, 0)), Vec3(0, 0, 2)));
    // A negative determinant would mean a reflection, which turns the triangles' winding inside
    // out.
    EXPECT_GT(glm::determinant(glm::mat3(lying)), 0) << "not mirrored";
}

TEST_F(FramePlans, TheNearestPointLightsAndTheSceneSunLight) {
    // Two more lamps than a camera takes, farthest first in the scene; the camera is at 1.75 m.
    std::vector<float> nearest;
    // Counting down puts the farthest lamps first in the scene, so simply taking the first ones
    // found would fail.
    for (int d = kMaxPointLights + 2; d >= 1; --d) {
        SceneObject& o = make("Lamp" + std::to_string(d));
        o.setPosition(Vec3(0, 1.75f, 0) + Vec3(static_cast<float>(d), 0, 0));
        // The range repeats the distance and so serves as a label: the plan's lights can be told
        // apart by it.
        o.addComponent<Light>().range = static_cast<float>(d);
        // Each lamp is nearer than the one before, so inserting at the front leaves the list
        // sorted from nearest to farthest.
        if (d <= kMaxPointLights) nearest.insert(nearest.begin(), static_cast<float>(d));
    }
    FramePlan plan = planFrame(scene());
    std::vector<float> kept;
    for (const PointLight& l : plan.passes[0].pointLights) kept.push_back(l.range);
    // Compares the order too: nearest first, with the two farthest lamps left out.
    EXPECT_EQ(kept, nearest);
    // No directional light is in the scene yet, so the default sun stands in.
    EXPECT_EQ(plan.sun.direction, defaultSun().direction);

    SceneObject& sunObject = make("Sun");
    sunObject.setEulerAngles({90, 0, 0});  // pitched down: shining straight down
    Light& sun = sunObject.addComponent<Light>();
    sun.type = Light::Type::Directional;
    sun.intensity = 2;
    // Planned anew, because the earlier plan does not follow changes to the scene.
    plan = planFrame(scene());
    EXPECT_TRUE(approxEqual(plan.sun.direction, kDown));
    // The intensity is multiplied into the colour: 2 in every channel for a light whose own colour
    // was left alone.
    EXPECT_EQ(plan.sun.colour, Vec3(2));
    EXPECT_EQ(plan.passes[0].pointLights.size(), static_cast<std::size_t>(kMaxPointLights)) << "the sun is not a point light";
}

TEST_F(FramePlans, AtNightTwelveLampsAllLightTheScene) {
    // A night level's camp: more lamps than the old limit of four, all of them in reach.
    for (int i = 0; i < 12; ++i) make("Lamp" + std::to_string(i)).addComponent<Light>();
    // Also fails if kMaxPointLights is ever lowered below twelve.
    EXPECT_EQ(planFrame(scene()).passes[0].pointLights.size(), 12u);
}

TEST_F(FramePlans, TheScenesFirstActiveSkySetsTheLookAndTheSun) {
    // The rig scene has no Sky, so the plan must show the defaults here.
    const FramePlan plain = planFrame(scene());
    EXPECT_EQ(plain.sun.direction, defaultSun().direction);
    EXPECT_EQ(plain.sun.colour, defaultSun().colour);
    EXPECT_EQ(plain.sky.horizon, SkyLook{}.horizon);
    EXPECT_EQ(plain.sky.fogColour, SkyLook{}.horizon) << "without a Sky, fog is the horizon's colour";
    EXPECT_TRUE(plain.sky.shadows);

    engine().loadSceneFile(mediaScenes() / "night_sky.json");
    const FramePlan night = planFrame(scene());
    EXPECT_EQ(night.sky.zenith, Vec3(0.01f, 0.02f, 0.06f));
    EXPECT_EQ(night.sky.horizon, Vec3(0.05f, 0.07f, 0.14f));
    EXPECT_EQ(night.sky.belowHorizon, Vec3(0.02f, 0.02f, 0.03f));
    EXPECT_EQ(night.sky.skyAmbient, Vec3(0.05f, 0.06f, 0.10f));
    EXPECT_EQ(night.sky.groundAmbient, Vec3(0.02f, 0.02f, 0.03f));
    EXPECT_EQ(night.sky.fogColour, night.sky.horizon) << "fog colour left out: the horizon's";
    EXPECT_FLOAT_EQ(night.sky.fogDensity, 0.02f);
    EXPECT_FALSE(night.sky.shadows);
    EXPECT_TRUE(approxEqual(night.sun.direction, kDown)) << "a direction of any length, made unit";
    // The sun's colour reaches the plan already scaled by its intensity, here 0.25: (0.15, 0.175,
    // 0.225).
    EXPECT_TRUE(approxEqual(night.sun.colour, Vec3(0.6f, 0.7f, 0.9f) * 0.25f));
    ASSERT_EQ(night.passes.size(), 1u);
    EXPECT_EQ(night.passes[0].pointLights.size(), 2u);

    // The first active Sky counts: switching it off hands over to the second, which sets a fog colour.
    scene().find("Sky")->setActive(false);
    const FramePlan second = planFrame(scene());
    EXPECT_EQ(second.sky.fogColour, Vec3(0.3f, 0.1f, 0.1f));
    // What the second Sky leaves out comes from the defaults, not from the first Sky.
    EXPECT_EQ(second.sky.horizon, SkyLook{}.horizon);
    // Disabling just the component, with its object still active, is enough to take a Sky out.
    scene().find("Dusk")->getComponent<Sky>()->setEnabled(false);
    EXPECT_EQ(planFrame(scene()).sky.zenith, SkyLook{}.zenith) << "no live Sky: the defaults";
    // The night's sun came from the Sky, so it goes back to the default along with the look.
    EXPECT_EQ(planFrame(scene()).sun.direction, defaultSun().direction);
}

}  // namespace
}  // namespace rl::test

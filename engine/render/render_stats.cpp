/*
 * Turns a scene into a list of camera passes that a renderer can replay, and counts their cost.
 * One walk collects cameras, lights and drawable objects; each camera, in depth order, then picks
 * its objects, groups them into opaque batches or sorted blended draws, and takes its nearest
 * point lights. The plan points at meshes, materials, cameras and bone palettes instead of copying
 * them, so it must be used while the scene that gave them is still alive and unchanged.
 */
#include "engine/render/render_stats.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/render/model_rig.h"
#include "engine/render/particles.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

namespace rl {

// ---------------------------------------------------------------------------------------------
// Cameras

Mat4 viewMatrix(const SceneObject& camera) { return glm::inverse(trs(camera.position(), camera.rotation(), kOne3)); }

Mat4 projectionMatrix(const Camera& camera, float aspect) {
    // Keeps the matrix finite for odd settings: a near clip of 0 becomes 0.0001, and the far plane
    // stays at least twice as far as the near one, so the depth range never shrinks to nothing.
    const float nearClip = std::max(camera.nearClip, 1e-4f);
    const float farClip = std::max(camera.farClip, nearClip * 2);
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    // An aspect of zero or less, as from a window with no area, falls back to a square view.
    return glm::perspectiveLH_NO(glm::radians(fov), aspect > 0 ? aspect : 1.0f, nearClip, farClip);
}

// The same numbers as the Sky component's default sun fields, so adding an untouched Sky does not
// change the sunlight. Change both together.
Sun defaultSun() { return {glm::normalize(Vec3(0.35f, -0.8f, 0.5f)), Vec3(1.0f, 0.95f, 0.85f) * 1.1f}; }

// ---------------------------------------------------------------------------------------------
// The frame plan

namespace {

// What the scene holds that the renderer cares about, gathered in one walk.
struct Gathered {
    std::vector<Camera*> cameras;
    std::vector<PointLight> points;
    std::vector<const SceneObject*> drawn;  // objects with something to draw
    bool sunFound = false;
    Sun sun = defaultSun();
    const Sky* sky = nullptr;  // the first active one
};

// The depth test is strict, so a camera never counts as being below itself or below one of equal
// depth.
bool hasLiveCameraBelow(const SceneObject& o, float depth) {
    for (const auto& c : o.components())
        if (auto* camera = dynamic_cast<const Camera*>(c.get()); camera && camera->isActiveAndEnabled() && camera->depth < depth)
            return true;
    return false;
}

bool isOverlay(const Camera& camera) {
    const SceneObject* parent = camera.object().parent();
    return camera.depth > 0 && parent && hasLiveCameraBelow(*parent, camera.depth);
}

// A root counts as being under itself, so meshes on the overlay camera's parent object belong to
// the overlay too.
bool under(const SceneObject& o, const std::vector<const SceneObject*>& roots) {
    for (const SceneObject* r : roots)
        if (&o == r || o.isChildOf(*r)) return true;
    return false;
}

// Never fails: an unknown name gets the cube. The set of warned names lasts for the whole run,
// since this is asked again for every pass of every frame and would otherwise flood the log.
const MeshData& meshNamed(const std::string& name) {
    if (const MeshData* m = findPrimitiveMesh(name)) return *m;
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(name).second) Log::warn("no mesh \"{}\": drawn as a cube", name);
    return *findPrimitiveMesh("cube");
}

const MaterialInfo& materialNamed(const std::string& name) {
    if (const MaterialInfo* m = findMaterial(name)) return *m;
    static std::set<std::string, std::less<>> warned;
    if (warned.insert(name).second) Log::warn("no material \"{}\": drawn with \"default\"", name);
    return materials().front();
}

// A collider's shape, as a primitive mesh placed in the object's space.
bool colliderShape(const SceneObject& o, const MeshData*& mesh, Mat4& model) {
    for (const auto& c : o.components()) {
        auto* collider = dynamic_cast<const Collider*>(c.get());
        // The first live, solid collider of a known shape decides; a collider of another kind is
        // passed over and the search goes on.
        if (!collider || !collider->isActiveAndEnabled() || collider->isTrigger) continue;
        // The centre is moved in the object's local space, so the object's rotation and scale
        // apply to it as well.
        const Mat4 at = glm::translate(o.localToWorld(), collider->center);
        if (auto* box = dynamic_cast<const BoxCollider*>(collider)) {
            mesh = findPrimitiveMesh("cube");
            model = glm::scale(at, box->size);
            return true;
        }
        if (auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
            // The sphere mesh has radius 0.5, so the scale is the diameter.
            mesh = findPrimitiveMesh("sphere");
            model = glm::scale(at, Vec3(2 * sphere->radius));
            return true;
        }
        if (auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
            mesh = findPrimitiveMesh("capsule");
            // The capsule mesh is 1 wide but 2 high, hence the halved length. Radius 0.5 and
            // height 2 give scales of 1 and 1; a height below the diameter is raised to it, so
            // radius 1 and height 1 give width 2 and length 1, a ball.
            const float width = 2 * capsule->radius, length = std::max(capsule->height, width) / 2;
            // The mesh's Y axis onto the capsule's own axis, keeping a right-way-round basis.
            Mat4 axes(1.0f);
            // Direction 0 lays the mesh along X and 2 along Z; any other value leaves it upright.
            // Both matrices are pure rotations, because a mirrored one would turn the triangles'
            // winding inside out.
            if (capsule->direction == 0) axes = Mat4(Vec4(0, -1, 0, 0), Vec4(1, 0, 0, 0), Vec4(0, 0, 1, 0), Vec4(0, 0, 0, 1));
            if (capsule->direction == 2) axes = Mat4(Vec4(1, 0, 0, 0), Vec4(0, 0, 1, 0), Vec4(0, -1, 0, 0), Vec4(0, 0, 0, 1));
            model = glm::scale(at * axes, Vec3(width, length, width));
            return true;
        }
    }
    return false;
}

// Lists each object at most once however many drawable components it has; the passes go through
// its components again to find what to draw.
Gathered gather(const Scene& scene, const FrameOptions& options) {
    Gathered g;
    scene.forEachObject([&](const SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        bool drawable = false, collider = false;
        for (const auto& c : o.components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* camera = dynamic_cast<Camera*>(c.get())) g.cameras.push_back(camera);
            else if (auto* sky = dynamic_cast<const Sky*>(c.get())) {
                if (!g.sky) g.sky = sky;
            } else if (auto* light = dynamic_cast<const Light*>(c.get())) {
                const Vec3 colour = Vec3(light->color) * light->intensity;
                if (light->type == Light::Type::Directional) {
                    // Only the first directional light sets the sun, and further ones are dropped.
                    // The flag also tells planFrame that the Sky's own sun must give way.
                    if (!g.sunFound) g.sun = {normalizeSafe(o.forward()), colour};
                    g.sunFound = true;
                } else {
                    g.points.push_back({o.position(), colour, light->range});
                }
            } else if (auto* renderer = dynamic_cast<const MeshRenderer*>(c.get())) {
                drawable = drawable || renderer->draws();
            } else if (auto* rig = dynamic_cast<const ModelRig*>(c.get())) {
                drawable = drawable || rig->modelData() != nullptr;
            } else if (dynamic_cast<const Collider*>(c.get())) {
                collider = true;
            }
        }
        if (drawable || (collider && options.drawColliders)) g.drawn.push_back(&o);
    });
    // A stable sort, so cameras of equal depth stay in the order the scene walk met them.
    std::stable_sort(g.cameras.begin(), g.cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return g;
}

void addItem(CameraPass& pass, std::map<std::pair<const MeshData*, const MaterialInfo*>, std::size_t>& batchOf,
             const MeshData& mesh, const MaterialInfo& material, const Mat4& model, Vec4 colour) {
    // A blended item starts as a batch of its own, because it can only be merged once the draw
    // order is known. Its distance runs from the eye to the model's origin (the matrix's
    // translation column), so pass.eye must be set before items are added.
    if (material.blend != BlendMode::Opaque) {
        pass.blended.push_back({&mesh, &material, {{model, colour}}, distance(Vec3(model[3]), pass.eye)});
        return;
    }
    // The map holds indices into pass.opaque, not pointers, as the vector moves its batches when
    // it grows. A new key takes the current size as its index, which is right only because the
    // push follows at once; a second item with the same mesh and material finds that index and
    // adds an instance.
    auto [it, fresh] = batchOf.try_emplace({&mesh, &material}, pass.opaque.size());
    if (fresh) pass.opaque.push_back({&mesh, &material, {}, 0});
    pass.opaque[it->second].instances.push_back({model, colour});
}

// A rig's meshes: a skinned one bent by the rig's palette, in a batch of its own; the others
// where their node objects are now (a gun in a moving hand).
void addRig(CameraPass& pass, std::map<std::pair<const MeshData*, const MaterialInfo*>, std::size_t>& batchOf, const ModelRig& rig) {
    // The caller must have checked that the rig has a model.
    const Model& model = *rig.modelData();
    const Mat4& toWorld = rig.object().localToWorld();
    for (const ModelMesh& part : model.meshes) {
        const MaterialInfo& material = model.materials[static_cast<std::size_t>(part.material)];
        if (part.skinned()) {
            // Pushed without an entry in batchOf, so no other item can join it and be bent by this
            // rig's bones. The batch keeps the palette's address, not a copy.
            pass.opaque.push_back({&part.mesh, &material, {{toWorld, rig.color}}, 0, &rig.palette()});
            continue;
        }
        const SceneObject* node = rig.nodeObject(part.node);
        if (node && !node->activeInHierarchy()) continue;  // a part switched off (a silencer taken off)
        // A part without a node object stands at its node's rest pose, carried by the rig's own
        // transform.
        addItem(pass, batchOf, part.mesh, material, node ? node->localToWorld() : toWorld * model.nodes[static_cast<std::size_t>(part.node)].rest,
                rig.color);
    }
}

}  // namespace

FramePlan planFrame(const Scene& scene, const FrameOptions& options) {
    Gathered g = gather(scene, options);
    FramePlan plan;
    plan.sun = g.sun;
    if (g.sky) {
        plan.sky = g.sky->look();
        if (!g.sunFound) plan.sun = g.sky->sun();
    }

    // Gathered before any pass is built: view cameras usually come first in depth order, yet must
    // already know which objects the later overlay cameras will draw.
    std::vector<const SceneObject*> overlayRoots;
    for (const Camera* camera : g.cameras)
        if (isOverlay(*camera)) overlayRoots.push_back(camera->object().parent());

    for (const Camera* camera : g.cameras) {
        CameraPass pass{camera};
        pass.overlay = isOverlay(*camera);
        // True just for the first pass, while the plan is still empty.
        pass.clearColour = plan.passes.empty();
        pass.drawSky = !pass.overlay;
        const SceneObject& eye = camera->object();
        pass.view = viewMatrix(eye);
        pass.projection = projectionMatrix(*camera, options.aspect);
        pass.eye = eye.position();
        pass.farClip = camera->farClip;

        // Made anew for each camera, since its indices refer to this pass's opaque list.
        std::map<std::pair<const MeshData*, const MaterialInfo*>, std::size_t> batchOf;
        // Each blended draw's group, for the back-to-front order: a burst's particles are sorted
        // among themselves and the burst as one, by its own distance, among the other blended
        // things (as particle systems usually are).
        struct Group {
            float distance;
            std::size_t order;
        };
        // Runs parallel to pass.blended, one entry per batch. Each object appends its entries
        // after its batches are added, counting from firstBlended, so anything that adds a blended
        // batch must do so before that loop.
        std::vector<Group> groupOf;
        std::map<const SceneObject*, std::size_t> burstOrder;
        for (const SceneObject* o : g.drawn) {
            const std::size_t firstBlended = pass.blended.size();
            const bool inOverlay = under(*o, overlayRoots);
            // An overlay takes only what is under its own parent; a view camera takes everything
            // that is under no overlay's parent.
            if (pass.overlay ? !under(*o, {eye.parent()}) : inOverlay) continue;
            bool drewMesh = false;
            for (const auto& c : o->components()) {
                auto* renderer = dynamic_cast<const MeshRenderer*>(c.get());
                if (!renderer || !renderer->isActiveAndEnabled() || !renderer->draws()) continue;
                drewMesh = true;
                // The same precedence as MeshRenderer::meshData(): run-time mesh, then model, then
                // named mesh. A model that cannot be found draws nothing here, but still counts as
                // a mesh, so no collider shape stands in for it.
                if (!renderer->sharedMesh && !renderer->model.empty()) {
                    if (const Model* model = renderer->modelData()) {
                        const Mat4 toWorld = o->localToWorld();
                        for (std::size_t i = 0; i < model->meshes.size(); ++i) {
                            if (!renderer->drawsModelMesh(i)) continue;
                            const ModelMesh& part = model->meshes[i];
                            addItem(pass, batchOf, part.mesh, model->materials[static_cast<std::size_t>(part.material)],
                                    toWorld * model->nodes[static_cast<std::size_t>(part.node)].rest, renderer->color);
                        }
                    }
                    continue;
                }
                const MeshData& mesh = renderer->sharedMesh ? *renderer->sharedMesh : meshNamed(renderer->mesh);
                addItem(pass, batchOf, mesh, materialNamed(renderer->material), o->localToWorld(), renderer->color);
            }
            for (const auto& c : o->components()) {
                auto* rig = dynamic_cast<const ModelRig*>(c.get());
                if (!rig || !rig->isActiveAndEnabled() || !rig->modelData()) continue;
                drewMesh = true;
                addRig(pass, batchOf, *rig);
            }
            const MeshData* shape = nullptr;
            Mat4 model;
            if (!drewMesh && options.drawColliders && colliderShape(*o, shape, model))
                addItem(pass, batchOf, *shape, *findMaterial(kColliderMaterial), model, Vec4(1.0f));
            // Only a direct parent makes an object a burst's particle; deeper descendants sort on
            // their own.
            const SceneObject* burst = o->parent() && o->parent()->getComponent<ParticleBurst>() ? o->parent() : nullptr;
            // All particles of a burst share the order its first one got. If two lone blended
            // draws came before, that is 2, and the next particle gets 2 again although groupOf
            // has grown to 3. This keeps two bursts at the same distance from mixing.
            const std::size_t order = burst ? burstOrder.try_emplace(burst, groupOf.size()).first->second : groupOf.size();
            for (std::size_t i = firstBlended; i < pass.blended.size(); ++i)
                groupOf.push_back({burst ? distance(burst->position(), pass.eye) : pass.blended[i].distance, order});
        }
        // Indices are sorted instead of the batches, because groupOf is looked up by a batch's
        // original place.
        std::vector<std::size_t> farFirst(pass.blended.size());
        for (std::size_t i = 0; i < farFirst.size(); ++i) farFirst[i] = i;
        // Group distance first, then group order, then the draw's own distance. With a burst at 10
        // whose particles are at 9 and 12, and a pane of glass at 11, the glass is drawn first,
        // then the particles at 12 and 9.
        std::stable_sort(farFirst.begin(), farFirst.end(), [&](std::size_t a, std::size_t b) {
            if (groupOf[a].distance != groupOf[b].distance) return groupOf[a].distance > groupOf[b].distance;
            if (groupOf[a].order != groupOf[b].order) return groupOf[a].order < groupOf[b].order;
            return pass.blended[a].distance > pass.blended[b].distance;
        });
        // Neighbours in that order with one mesh and material become one instanced draw (its
        // instances go down in the same order): with the bursts kept whole, a fight's smoke and
        // fire cost a draw per burst instead of one per particle. Only where two bursts
        // overlap in depth do their particles no longer interleave.
        std::vector<DrawBatch> runs;
        // Only neighbours merge, as joining across another draw would break the back-to-front
        // order: smoke, smoke, fire, smoke becomes three draws. Each index occurs once, so moving
        // a batch out is fine.
        for (std::size_t i : farFirst) {
            DrawBatch& b = pass.blended[i];
            if (!runs.empty() && runs.back().mesh == b.mesh && runs.back().material == b.material)
                runs.back().instances.insert(runs.back().instances.end(), b.instances.begin(), b.instances.end());
            else
                runs.push_back(std::move(b));
        }
        pass.blended = std::move(runs);

        // Each pass sorts its own copy, since the nearest lights depend on its eye. Only distance
        // counts, not range or brightness, and the cut must follow the sort so that the farthest
        // are the ones lost.
        pass.pointLights = g.points;
        std::stable_sort(pass.pointLights.begin(), pass.pointLights.end(), [&](const PointLight& a, const PointLight& b) {
            return distance(a.position, pass.eye) < distance(b.position, pass.eye);
        });
        if (pass.pointLights.size() > kMaxPointLights) pass.pointLights.resize(kMaxPointLights);

        // The sky is one triangle over the whole view.
        if (pass.drawSky) {
            plan.stats.drawCalls += 1;
            plan.stats.triangles += 1;
        }
        // Counted after merging, so a run costs one draw call, while triangles grow with its
        // instances: a mesh of 100 triangles with 5 instances adds 1 call and 500 triangles.
        for (const auto* list : {&pass.opaque, &pass.blended})
            for (const DrawBatch& b : *list) {
                plan.stats.drawCalls += 1;
                plan.stats.triangles += b.mesh->triangles() * static_cast<int>(b.instances.size());
            }
        plan.passes.push_back(std::move(pass));
    }
    return plan;
}

// Builds the whole plan and keeps only its totals, so it costs as much as planning a frame to
// draw.
RenderStats countFrame(const Scene& scene, const FrameOptions& options) { return planFrame(scene, options).stats; }

}  // namespace rl

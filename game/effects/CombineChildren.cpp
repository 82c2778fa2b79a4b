/*
 * Merges the enabled meshes under one root, once at start, into one mesh per material and colour.
 * The tree is walked into a flat list, then each mesh is filed under its key with a matrix into
 * the root's space and its renderer is switched off. Each list is combined last, and drawn by the
 * root itself or, with several keys, by new children of it.
 */
#include "game/effects/CombineChildren.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/render.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "kits/meshcombine/mesh_combine.h"

namespace {

// What draws alike: the material asset and the renderer's own colour.
struct MaterialKey {
    std::string material;
    rl::Vec4 color;
    bool operator<(const MaterialKey& o) const {
        if (material != o.material) return material < o.material;
        for (int i = 0; i < 4; ++i)
            if (color[i] != o.color[i]) return color[i] < o.color[i];
        return false;
    }
};

// The root and its active descendants, parents before children.
void collect(rl::SceneObject& o, std::vector<rl::SceneObject*>& out) {
    out.push_back(&o);
    // An inactive child drops its whole subtree, so checking each object's own flag is enough.
    for (rl::SceneObject* c : o.children())
        if (c->activeSelf()) collect(*c, out);
}

// A primitive mesh in a shared handle that does not own it (primitives live for the process).
std::shared_ptr<const rl::MeshData> handleOf(const rl::MeshRenderer& r) {
    if (r.sharedMesh) return r.sharedMesh;
    const rl::MeshData* m = r.meshData();
    // The empty owner means no reference count: this handle never frees the mesh and cannot keep
    // it alive.
    return m ? std::shared_ptr<const rl::MeshData>(std::shared_ptr<const rl::MeshData>{}, m) : nullptr;
}

}  // namespace

void CombineChildren::start() {
    rl::SceneObject& root = object();
    std::vector<rl::SceneObject*> parts;
    collect(root, parts);
    const rl::Mat4 toRoot = root.worldToLocal();

    // Lists in the order materials are first met.
    std::vector<std::pair<MaterialKey, std::vector<meshcombine::MeshInstance>>> table;
    std::map<MaterialKey, std::size_t> at;
    for (rl::SceneObject* part : parts) {
        for (rl::MeshRenderer* r : part->getComponents<rl::MeshRenderer>()) {
            if (!r->enabled()) continue;
            std::shared_ptr<const rl::MeshData> mesh = handleOf(*r);
            if (!mesh) continue;
            const MaterialKey key{r->material, r->color};
            // The map holds each key's place in the table: parts red, blue, red get 0, 1, 0,
            // giving two lists.
            auto [it, added] = at.try_emplace(key, table.size());
            if (added) table.emplace_back(key, std::vector<meshcombine::MeshInstance>{});
            table[it->second].second.push_back({std::move(mesh), 0, toRoot * part->localToWorld()});
            r->setEnabled(false);
        }
    }
    if (table.empty()) return;

    auto place = [&](rl::SceneObject& on, const MaterialKey& key, const std::vector<meshcombine::MeshInstance>& list) {
        // On the root this may be a source renderer, switched off above; the list has its own
        // handle to the old mesh.
        auto* r = on.getComponent<rl::MeshRenderer>();
        if (!r) r = &on.addComponent<rl::MeshRenderer>();
        r->mesh.clear();
        r->material = key.material;
        r->color = key.color;
        r->sharedMesh = meshcombine::combine(list, generateTriangleStrips);
        r->setEnabled(true);
    };
    if (table.size() == 1) return place(root, table.front().first, table.front().second);
    for (const auto& [key, list] : table) {
        rl::SceneObject& child = object().scene().createObject(rl::Name("Combined mesh"), &root);
        // The matrices already bring the vertices into the root's space, so any other local pose
        // would displace them.
        child.setLocalPosition(rl::kZero3);
        child.setLocalRotation(rl::kIdentity);
        child.setLocalScale(rl::Vec3(1.0f));
        place(child, key, list);
    }
}

RL_COMPONENT(CombineChildren, RL_FIELDS(generateTriangleStrips))

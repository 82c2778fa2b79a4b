// Making scene objects from blueprints read from content files: the scene side of loading.
// Reading and checking live in engine/content/scene_file.cpp and know nothing of scenes.
#include <unordered_map>
#include <vector>

#include "engine/base/trace.h"
#include "engine/content/scene_file.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl {
namespace {

// Creates detached objects for a blueprint tree, then fills their fields.
class Builder {
public:
    explicit Builder(Scene& scene) : scene_(scene) {}

    SceneObject& create(const BlueprintNode& node, SceneObject* parent) {
        SceneObject& o = scene_.createDetached(Name(node.name), parent);
        o.setTag(Name(node.tag));
        o.setLayer(node.layer);
        o.setActive(node.active);
        o.setLocalPosition(node.position);
        o.setLocalRotation(node.rotation);
        o.setLocalScale(node.scale);
        for (const auto& c : node.components) {
            Component& made = scene_.addDetached(o, c.cls->create(), *c.cls);
            made.setEnabled(c.enabled);
        }
        objects_[&node] = &o;
        nodes_.push_back(&node);
        for (const auto& child : node.children) create(*child, &o);
        return o;
    }

    void fill(Content& content) {
        BlueprintContext ctx(content, &objects_);
        for (const BlueprintNode* node : nodes_) {
            SceneObject& o = *objects_.at(node);
            for (std::size_t i = 0; i < node->components.size(); ++i)
                for (const auto& v : node->components[i].values) {
                    ctx.setScope(v.scope);
                    v.field->apply(*o.components()[i], v.value, ctx);
                }
        }
    }

private:
    Scene& scene_;
    BlueprintContext::Objects objects_;
    std::vector<const BlueprintNode*> nodes_;
};

}  // namespace

void instantiateScene(const SceneBlueprint& blueprint, Scene& scene, Content& content) {
    Builder builder(scene);
    std::vector<SceneObject*> roots;
    for (const auto& node : blueprint.top.children) roots.push_back(&builder.create(*node, nullptr));
    builder.fill(content);
    scene.join(roots);
}

SceneObject& instantiatePrefab(const Prefab& prefab, Scene& scene, SceneObject* parent, const Vec3* position,
                               const Quat* rotation, Content& content) {
    Builder builder(scene);
    SceneObject& root = builder.create(*prefab.root, parent);
    root.setName(Name(prefab.root->name + "(Clone)"));
    if (position) root.setPosition(*position);
    if (rotation) root.setRotation(*rotation);
    builder.fill(content);
    scene.join(root);
    if (Trace::on(TraceKind::Spawn)) [[unlikely]]
        TraceEvent(TraceKind::Spawn).text("prefab", prefab.name).text("name", root.name()).point("position", root.position());
    return root;
}

}  // namespace rl

/*
 * Builds a model's node tree as child objects and computes the bone matrices that bend its skinned
 * meshes. awake fills `nodes_` in the order of the model's nodes, so a node index works for both,
 * and lateFrame then refreshes the palette from those objects. AttachToNode finds its target
 * through the same table, so the rig must have woken first.
 */
#include "engine/render/model_rig.h"

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

namespace rl {

void ModelRig::awake() {
    model_ = model.empty() ? nullptr : findModel(model.name);
    if (!model_) {
        if (!model.empty()) Log::warn("{}: no model \"{}\" to rig", object().name(), model.name);
        return;
    }
    nodes_.assign(model_->nodes.size(), ObjectRef{});
    for (std::size_t i = 0; i < model_->nodes.size(); ++i) {
        const ModelNode& n = model_->nodes[i];
        // Parents come before their children in the model, so a parent's entry is already filled
        // here. Root nodes hang on the rig object.
        SceneObject* parent = n.parent >= 0 ? nodes_[static_cast<std::size_t>(n.parent)].get() : &object();
        if (!parent) continue;
        SceneObject* made = parent->findChild(n.name);
        if (!made) {
            made = &activeScene().createObject(Name(n.name), parent);
            // Only roots take the offset, since children inherit it through their parent. A node
            // object that was found rather than made keeps its current transform.
            made->setLocalPosition(n.parent >= 0 ? n.position : n.position + offset);
            made->setLocalRotation(n.rotation);
            made->setLocalScale(n.scale);
        }
        nodes_[i] = made;
    }
    for (const std::string& name : hide)
        if (SceneObject* hidden = node(name)) hidden->setActive(false);
    // updatePalette writes by bone index, so the palette must have its full size first.
    palette_.assign(model_->bones.size(), Mat4(1.0f));
    updatePalette();
}

void ModelRig::lateFrame() { updatePalette(); }

void ModelRig::updatePalette() {
    if (!model_) return;
    const Mat4 toRig = object().worldToLocal();
    for (std::size_t b = 0; b < model_->bones.size(); ++b) {
        const ModelBone& bone = model_->bones[b];
        const SceneObject* o = nodeObject(bone.node);
        // A bone whose object is gone falls back to its rest transform.
        const Mat4 pose = o ? toRig * o->localToWorld() : model_->nodes[static_cast<std::size_t>(bone.node)].rest;
        // The inverse bind takes a vertex into the bone's space and the pose brings it back out. A
        // bone bound at x = 1 and now at x = 3 moves a vertex from 1.5 to 0.5 to 3.5.
        palette_[b] = pose * bone.inverseBind;
    }
}

SceneObject* ModelRig::nodeObject(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= nodes_.size()) return nullptr;
    return nodes_[static_cast<std::size_t>(index)].get();
}

SceneObject* ModelRig::node(std::string_view name) const { return model_ ? nodeObject(model_->nodeIndex(name)) : nullptr; }

void AttachToNode::start() {
    ModelRig* on = rig.get();
    SceneObject* target = on ? on->node(node) : nullptr;
    if (!target) {
        Log::warn("{}: no node \"{}\" to hang on", object().name(), node);
        return;
    }
    object().setParent(target, false);
    // Set after the reparenting, because local values are relative to the new parent.
    object().setLocalPosition(offset);
    object().setLocalRotation(Quat(1, 0, 0, 0));
}

RL_COMPONENT(ModelRig, RL_FIELDS(model, color, hide, offset))
RL_COMPONENT(AttachToNode, RL_FIELDS(rig, node, offset))

}  // namespace rl

#pragma once
// A model placed as a rig: its node tree made into child objects of this one (names, parents
// and rest transforms as the file has them), so that the game finds a model's named points
// (a muzzle, a hand) like any object, clip animation moves its bones by path, and things hang
// on its nodes. Its meshes are drawn where their nodes are; a skinned mesh is bent by the bone
// objects' poses (the palette, worked out once a frame after the animation has run).
//
// The node objects are made when the rig wakes, or found when they are there already (a copy
// of a live rig brings its own), so a rig never holds two of one node.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/model.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace rl {

class ModelRig : public Component {
public:
    ModelName model;
    Vec4 color{1.0f};  // tints every material of the model
    std::vector<std::string> hide;  // nodes whose objects start switched off (not drawn)
    // Where the model's origin sits in this object's space: first-person arms made about the
    // eye, on a gun object that itself sits in front of the eye, go back by the gun's place.
    Vec3 offset{0.0f};

    void awake() override;
    void lateFrame() override;

    const Model* modelData() const { return model_; }
    // The object of the model's node of that name, or null.
    SceneObject* node(std::string_view name) const;
    // The object of node `index` of the model (null when gone).
    SceneObject* nodeObject(int index) const;
    // Per bone of the model's skeleton, from its bind pose to its pose now, in this object's
    // space: what a skinned vertex is multiplied by.
    const std::vector<Mat4>& palette() const { return palette_; }
    // Works the palette out from the bone objects now (lateFrame does it every frame).
    void updatePalette();

private:
    const Model* model_ = nullptr;
    std::vector<ObjectRef> nodes_;  // per node of the model
    std::vector<Mat4> palette_;
};

// Hangs its object on a rig's node when the scene starts (a soldier's muzzle flash on the
// muzzle of the rifle in its hands), keeping its own offset from that node: the effects that
// scene data wires to the object follow the model from then on.
class AttachToNode : public Component {
public:
    Ref<ModelRig> rig;
    std::string node;
    Vec3 offset{0.0f};  // from the node, in the node's space

    void start() override;
};

}  // namespace rl

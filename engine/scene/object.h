#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform in a hierarchy and a list
// of components. Positions and rotations are in the left-handed, Y-up world (+Z forward);
// world matrices are cached and recomputed only after a change above or at the object.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/scene/component.h"
#include "engine/scene/message.h"
#include "engine/scene/ref.h"

namespace rl {

class Scene;

class SceneObject : public Referable {
public:
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }

    const std::string& name() const { return name_.str(); }
    Name nameId() const { return name_; }
    void setName(Name name);
    Name tag() const { return tag_; }
    void setTag(Name tag);
    bool compareTag(Name tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31; other values are clamped into range

    // Show and hide: switches this object and everything under it.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Hierarchy. Re-parenting keeps the world pose unless told otherwise.
    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    bool isChildOf(const SceneObject& ancestor) const;
    SceneObject* root();
    // A descendant by "Child/Grandchild" path of names.
    SceneObject* findChild(std::string_view path) const;

    // Local pose (relative to the parent).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return toEuler(localRotation_); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(fromEuler(degrees)); }

    // World pose.
    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return toEuler(rotation()); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 degrees) { setRotation(fromEuler(degrees)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    void translate(Vec3 offset, bool inWorld = false);
    void rotate(Vec3 eulerDegrees, bool inWorld = false);
    void lookAt(Vec3 target, Vec3 worldUp = kUp);
    // Turns the object so that its forward axis points along `direction` (zero: unchanged).
    void setForward(Vec3 direction);

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const { return rl::transformPoint(localToWorld(), local); }
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

    // Components. Lookups by type accept subclasses; the first match in order wins.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> T& addComponent();
    Component& addComponent(const ComponentClass& cls);

    // Messages by name: runs the operation on every enabled component that has it.
    // Returns the number of receivers. Inactive objects receive nothing.
    int sendMessage(Name message, const MessageArg& arg = {}, Receiver receiver = Receiver::Required);
    int broadcastMessage(Name message, const MessageArg& arg = {}, Receiver receiver = Receiver::Required);
    int sendMessageUpwards(Name message, const MessageArg& arg = {}, Receiver receiver = Receiver::Required);

    // What a tester sees of this object: "path", "name", "tag", "layer", "active" (its own
    // flag), "activeInHierarchy", the world pose ("position", "rotation" as Euler degrees,
    // "quaternion" as [w, x, y, z]), the local pose, "scale", and "components", each described
    // by Component::describe in the object's order. Values only: the same run describes alike.
    void describe(nlohmann::json& out) const;

    // Removal at the end of this frame has been asked for.
    bool pendingRemoval() const { return removalScheduled_; }

private:
    friend class Scene;
    friend class Component;
    SceneObject(Scene& scene, Name name);

    void markDirty();
    void updateWorld() const;
    void refreshActive(bool parentActive);
    int deliver(Name message, const MessageArg& arg);

    Scene* scene_;
    Name name_;
    Name tag_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set when the object joins the scene
    std::size_t sceneIndex_ = 0;  // place in the scene's object list
    bool joined_ = false;  // in play: indexed, and its components get their hooks
    bool removalScheduled_ = false;
    bool removed_ = false;

    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1.0f};

    mutable bool worldDirty_ = true;
    mutable Mat4 localToWorld_{1.0f};
    mutable Quat worldRotation_{1, 0, 0, 0};

    std::vector<std::unique_ptr<Component>> components_;
};

template <class T> T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->removed_)
            if (T* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
        if (!c->removed_)
            if (T* t = dynamic_cast<T*>(c.get())) found.push_back(t);
    return found;
}

template <class T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T> T& SceneObject::addComponent() {
    return static_cast<T&>(addComponent(classOf<T>()));
}

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }

using ObjectRef = Ref<SceneObject>;

}  // namespace rl

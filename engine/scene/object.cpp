/*
 * Implements a scene object: a node in a tree with a local pose, an active flag and components.
 * World poses are cached; a change marks the subtree dirty, and the next read recomputes from the
 * nearest clean ancestor down. The active-in-hierarchy flag is cached as well, and a change to it
 * passes down the tree while the scene activates or deactivates the components met. Messages look
 * up an operation by name on each live component and run it under a guard, so a standard exception
 * in one receiver does not stop the others.
 */
#include "engine/scene/object.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/scene/fields.h"
#include "engine/scene/guard.h"
#include "engine/scene/scene.h"

namespace rl {

SceneObject::SceneObject(Scene& scene, Name name) : scene_(&scene), name_(name), tag_("Untagged") {}

SceneObject::~SceneObject() = default;

namespace {
nlohmann::json quat(Quat q) { return nlohmann::json::array({shortest(q.w), shortest(q.x), shortest(q.y), shortest(q.z)}); }
}  // namespace

void SceneObject::describe(nlohmann::json& out) const {
    out = {{"path", objectPath(*this)},
           {"name", name()},
           {"tag", tag_.str()},
           {"layer", layer_},
           {"active", activeSelf_},
           {"activeInHierarchy", activeInHierarchy_},
           {"position", shortest(position())},
           {"rotation", shortest(eulerAngles())},
           {"quaternion", quat(rotation())},
           {"localPosition", shortest(localPosition_)},
           {"localRotation", shortest(localEulerAngles())},
           {"localQuaternion", quat(localRotation_)},
           {"scale", shortest(localScale_)}};
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : components_) {
        nlohmann::json one;
        // A describe that follows a reference gone stale says so in its place, and the rest of
        // the object is still described.
        try {
            c->describe(one);
        } catch (const std::exception& e) {
            // Assigning a whole new object drops whatever the failed describe had already written.
            one = {{"class", c->className()}, {"enabled", c->enabled()}, {"error", e.what()}};
        }
        list.push_back(std::move(one));
    }
    out["components"] = std::move(list);
}

// The scene is told after the change and handed the old name, which the object no longer holds.
// Setting the same name again sends no notice.
void SceneObject::setName(Name name) {
    if (name == name_) return;
    const Name before = name_;
    name_ = name;
    scene_->renamed(*this, before);
}

void SceneObject::setTag(Name tag) {
    if (tag == tag_) return;
    const Name before = tag_;
    tag_ = tag;
    scene_->retagged(*this, before);
}

// Out-of-range layers are pulled to the nearest end: 40 becomes 31 and -1 becomes 0.
void SceneObject::setLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

// The object's own flag is stored even when it has been removed, but then no hooks run. An object
// without a parent is treated as if under an active one.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (removed_) return;
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Brings the cached active-in-hierarchy flags of this subtree up to date and runs the
// enable / disable hooks of every component whose state changed.
void SceneObject::refreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // With the combined flag unchanged, nothing below can change either. Switching an object on
    // under an inactive parent ends here: activeSelf_ remembers the wish, and it takes effect when
    // the parent becomes active.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!joined_) return;
    if (now) {
        // Parents first, so a child's onEnable sees its parent already active.
        for (auto& c : components_) scene_->activateComponent(*c);
        for (SceneObject* child : children_) child->refreshActive(true);
    } else {
        for (auto& c : components_) scene_->deactivateComponent(*c);
        for (SceneObject* child : children_) child->refreshActive(false);
    }
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // Refuses a loop in the tree, which would leave the parent walks in root and isChildOf without
    // an end.
    if (parent && (parent == this || parent->isChildOf(*this))) {
        Log::error("\"{}\" cannot be put under its own descendant \"{}\"", name(), parent->name());
        return;
    }
    // These must be read before the relink: they are worked out through parent_, and afterwards
    // would give the pose under the new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();

    auto& oldSiblings = parent_ ? parent_->children_ : scene_->roots_;
    // Objects without a parent are listed in the scene's roots, so the object moves from one list
    // to the other and lands at the end of its new siblings.
    std::erase(oldSiblings, this);
    parent_ = parent;
    (parent_ ? parent_->children_ : scene_->roots_).push_back(this);

    if (keepWorldPose) {
        const Quat parentRot = parent_ ? parent_->rotation() : kIdentity;
        const Vec3 parentScale = parent_ ? parent_->lossyScale() : kOne3;
        localRotation_ = glm::normalize(glm::inverse(parentRot) * worldRot);
        // A world scale of 3 under a parent scale of 2 becomes a local 1.5. An axis the parent has
        // flattened to 0 gets 0, which avoids a division by zero.
        localScale_ = Vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : 0, parentScale.y != 0 ? worldScale.y / parentScale.y : 0,
                           parentScale.z != 0 ? worldScale.z / parentScale.z : 0);
        localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
    }
    // Reading the world pose above left this object clean, so markDirty gets past its early return
    // and reaches the children.
    markDirty();
    if (joined_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

// Starts at the parent, so an object is not its own child; that is why setParent compares with
// this separately.
bool SceneObject::isChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == &ancestor) return true;
    return false;
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Takes one name per level: "Arm/Hand" looks for "Arm" among the children, then "Hand" among that
// child's. The first match in order is followed without going back, so if two children are called
// Arm and just the second has a Hand, the result is null. An empty path gives this object itself.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* o = this;
    while (!path.empty() && o) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const SceneObject* next = nullptr;
        for (const SceneObject* c : o->children_)
            if (!c->removed_ && c->name() == part) {
                next = c;
                break;
            }
        o = next;
    }
    return const_cast<SceneObject*>(o);
}

// --- transform ---

void SceneObject::markDirty() {
    // A dirty object's subtree is dirty too (world poses are only cleaned top-down), so the
    // walk stops at the first object already marked.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (SceneObject* c : children_) c->markDirty();
}

// Brings the parent up to date first, since the world matrix is the parent's times the local one.
// That also keeps the rule markDirty relies on: a clean object has clean ancestors. Rotation is
// kept apart from the matrix, whose columns have scale mixed in.
void SceneObject::updateWorld() const {
    if (!worldDirty_) return;
    const Mat4 local = trs(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->updateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    worldDirty_ = false;  // clear first so the walk below reaches the children
    markDirty();
}

void SceneObject::setLocalRotation(Quat q) {
    // Normalized on the way in because updateWorld uses the local rotation of an object without a
    // parent as it stands.
    localRotation_ = normalizeSafe(q);
    worldDirty_ = false;
    markDirty();
}

void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    worldDirty_ = false;
    markDirty();
}

Vec3 SceneObject::position() const {
    updateWorld();
    // The fourth column of the matrix holds the translation.
    return Vec3(localToWorld_[3]);
}

Quat SceneObject::rotation() const {
    updateWorld();
    return worldRotation_;
}

Vec3 SceneObject::lossyScale() const {
    updateWorld();
    // Scale as seen along the object's own axes (exact without skew).
    const Mat4& m = localToWorld_;
    // Each of the first three columns is an axis multiplied by its scale, so its length is that
    // scale. A local 2 under a parent's 3, with no rotation, gives 6.
    return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

// The stored position is in the parent's space. Under an unrotated, unscaled parent at x = 10, a
// world x of 12 is stored as 2.
void SceneObject::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void SceneObject::setRotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse goes on the left to get the
    // local part back.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

// Both values are converted through the parent alone, so neither call disturbs the other.
void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

void SceneObject::translate(Vec3 offset, bool inWorld) {
    setPosition(position() + (inWorld ? offset : transformDirection(offset)));
}

void SceneObject::rotate(Vec3 eulerDegrees, bool inWorld) {
    const Quat r = fromEuler(eulerDegrees);
    // The side of the product picks the axes: r on the left turns about the world's axes, r on the
    // right about the object's own.
    if (inWorld) setRotation(r * rotation());
    else setLocalRotation(localRotation_ * r);
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    // The limit is on the squared length, so it means a distance of about 1e-6.
    if (glm::dot(dir, dir) < 1e-12f) return;
    setRotation(lookRotation(dir, worldUp));
}

void SceneObject::setForward(Vec3 direction) {
    if (glm::dot(direction, direction) < 1e-12f) return;
    setRotation(lookRotation(direction, kUp));
}

const Mat4& SceneObject::localToWorld() const {
    updateWorld();
    return localToWorld_;
}

// Inverts the matrix on every call and caches nothing, so keep the result when converting many
// points.
Mat4 SceneObject::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 SceneObject::inverseTransformPoint(Vec3 world) const { return rl::transformPoint(worldToLocal(), world); }

// --- components ---

Component& SceneObject::addComponent(const ComponentClass& cls) {
    // Before the object has joined, the component is just attached. Afterwards it must be enlisted
    // first, and it is activated now only if the object is active in the hierarchy.
    Component& c = scene_->addDetached(*this, cls.create(), cls);
    if (joined_) {
        scene_->enlist(c);
        if (activeInHierarchy_) scene_->activateComponent(c);
    }
    return c;
}

// --- messages ---

int SceneObject::deliver(Name message, const MessageArg& arg) {
    if (!activeInHierarchy_ || removed_) return 0;
    int receivers = 0;
    // By index: a receiver may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The pointer outlasts growth of the list, as growth moves the owning pointers and not the
        // components. The size is read again each turn, so a component added by a receiver is
        // reached too if it is live by then.
        Component* c = components_[i].get();
        if (!c->live_) continue;
        const OperationInfo* op = c->class_->findOperation(message);
        if (!op) continue;
        // Counted before the call, so a receiver whose operation fails still counts as one.
        ++receivers;
        guarded(c, message.str(), [&] { op->call(*c, arg); });
    }
    return receivers;
}

namespace detail {
void traceMessage(const SceneObject& receiver, Name message, const MessageArg& arg, int receivers, const char* how) {
    struct AsJson {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(int i) const { return i; }
        nlohmann::ordered_json operator()(float) const { return nullptr; }  // below, as its shortest decimal
        nlohmann::ordered_json operator()(bool b) const { return b; }
        nlohmann::ordered_json operator()(const std::string& s) const { return s; }
    };
    TraceEvent line(TraceKind::Message);
    // The send methods below trace after deliver has returned. By then each guard has put the
    // outer component back, so runningStep names the sender and not a receiver.
    if (const Component* sender = runningStep) line.text("sender", sender->object().name()).text("senderComponent", sender->className());
    else line.none("sender");
    line.text("receiver", receiver.name()).text("name", message.str()).text("how", how);
    if (const float* f = std::get_if<float>(&arg)) line.number("argument", *f);
    else line.json("argument", std::visit(AsJson{}, arg));
    line.whole("receivers", receivers).flag("received", receivers > 0);
}
}  // namespace detail

namespace {
void noReceiver(const SceneObject& o, Name message, Receiver receiver, int count) {
    if (count == 0 && receiver == Receiver::Required)
        Log::warn("message \"{}\" sent to \"{}\" found no receiver", message.str(), o.name());
}
}  // namespace

int SceneObject::sendMessage(Name message, const MessageArg& arg, Receiver receiver) {
    const int n = deliver(message, arg);
    if (Trace::on(TraceKind::Message)) [[unlikely]] detail::traceMessage(*this, message, arg, n, "send");
    noReceiver(*this, message, receiver, n);
    return n;
}

int SceneObject::broadcastMessage(Name message, const MessageArg& arg, Receiver receiver) {
    // Collect first: receivers may re-parent or spawn while the message travels.
    std::vector<Ref<SceneObject>> targets;
    // The lambda is passed to itself because it cannot name itself in its own body. An inactive
    // object ends its whole branch, and a parent is listed before its children.
    auto collect = [&](auto& self, SceneObject& o) -> void {
        if (!o.activeInHierarchy_) return;
        targets.emplace_back(&o);
        for (SceneObject* c : o.children_) self(self, *c);
    };
    collect(collect, *this);
    int n = 0;
    // A Ref that now gives null is skipped, and deliver tests the active flag again, so an object
    // switched off by an earlier receiver gets nothing.
    for (auto& t : targets)
        if (SceneObject* o = t.get()) n += o->deliver(message, arg);
    if (Trace::on(TraceKind::Message)) [[unlikely]] detail::traceMessage(*this, message, arg, n, "broadcast");
    noReceiver(*this, message, receiver, n);
    return n;
}

int SceneObject::sendMessageUpwards(Name message, const MessageArg& arg, Receiver receiver) {
    std::vector<Ref<SceneObject>> targets;
    // The chain is fixed before anything is delivered, so a receiver that re-parents does not
    // change who is reached. Inactive objects are listed too: deliver returns 0 for them, and
    // active ancestors further up still get the message.
    for (SceneObject* o = this; o; o = o->parent_) targets.emplace_back(o);
    int n = 0;
    for (auto& t : targets)
        if (SceneObject* o = t.get()) n += o->deliver(message, arg);
    if (Trace::on(TraceKind::Message)) [[unlikely]] detail::traceMessage(*this, message, arg, n, "upwards");
    noReceiver(*this, message, receiver, n);
    return n;
}

}  // namespace rl

#include "engine/scene/scene.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/engine.h"
#include "engine/scene/fields.h"
#include "engine/scene/guard.h"
#include "engine/scene/scheduler.h"

namespace rl {

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() { clear(); }

// --- building ---

SceneObject& Scene::createDetached(Name name, SceneObject* parent) {
    objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, name)));
    SceneObject& o = *objects_.back();
    o.sceneIndex_ = objects_.size() - 1;
    o.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(&o);
    return o;
}

Component& Scene::addDetached(SceneObject& object, std::unique_ptr<Component> component, const ComponentClass& cls) {
    component->object_ = &object;
    component->class_ = &cls;
    object.components_.push_back(std::move(component));
    return *object.components_.back();
}

SceneObject& Scene::createObject(Name name, SceneObject* parent) {
    SceneObject& o = createDetached(name, parent);
    join(o);
    return o;
}

void Scene::enlist(Component& c) {
    const ComponentClass& cls = *c.class_;
    if (cls.hasFrame) frameList_.push_back(&c);
    if (cls.hasLateFrame) lateList_.push_back(&c);
    if (cls.hasGui) guiList_.push_back(&c);
}

void Scene::adopt(SceneObject& o) {
    o.joined_ = true;
    indexAdd(byTag_, o.tag_, &o);
    indexAdd(byName_, o.name_, &o);
    for (auto& c : o.components_) enlist(*c);
    for (SceneObject* child : o.children_) adopt(*child);
}

void Scene::join(SceneObject& root) {
    SceneObject* roots[] = {&root};
    join(roots);
}

void Scene::join(std::span<SceneObject* const> roots) {
    // Index every tree and settle its active flags before any hook runs, so that an awake
    // step can already find every active object that joins with it.
    std::vector<SceneObject*> order;
    auto settle = [&](auto& self, SceneObject& o, bool parentActive) -> void {
        o.activeInHierarchy_ = parentActive && o.activeSelf_;
        order.push_back(&o);
        for (SceneObject* child : o.children_) self(self, *child, o.activeInHierarchy_);
    };
    for (SceneObject* root : roots) {
        adopt(*root);
        settle(settle, *root, root->parent_ ? root->parent_->activeInHierarchy_ : true);
    }
    std::vector<Ref<SceneObject>> refs(order.begin(), order.end());
    for (auto& ref : refs) {
        SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) activateComponent(*o->components_[i]);
    }
}

void Scene::activateComponent(Component& c) {
    if (c.removed_ || !c.object_->activeInHierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guarded(&c, "awake", [&] { c.awake(); });
    }
    // Awake may have switched things off again.
    if (c.removed_ || !c.enabled_ || c.live_ || !c.object_->activeInHierarchy_) return;
    c.live_ = true;
    c.stepping_ = c.started_;
    guarded(&c, "onEnable", [&] { c.onEnable(); });
    if (!c.started_) pendingStart_.emplace_back(&c);
}

void Scene::deactivateComponent(Component& c) {
    const bool objectGone = !c.object_->activeInHierarchy_;
    if (c.live_) {
        c.live_ = false;
        c.stepping_ = false;
        guarded(&c, "onDisable", [&] { c.onDisable(); });
    }
    // Switching a component off leaves its sequences running; switching its object off ends them.
    if (objectGone && !c.sequences_.empty()) engine_.scheduler().stopAll(c);
}

// --- indexes ---

void Scene::indexAdd(std::unordered_map<Name, std::vector<SceneObject*>>& index, Name key, SceneObject* o) {
    index[key].push_back(o);
}

void Scene::indexRemove(std::unordered_map<Name, std::vector<SceneObject*>>& index, Name key, SceneObject* o) {
    if (clearing_) return;  // the whole index goes at once
    auto it = index.find(key);
    if (it == index.end()) return;
    auto& bucket = it->second;
    // From the back: the objects removed most often (spawned copies) are the newest.
    if (auto pos = std::find(bucket.rbegin(), bucket.rend(), o); pos != bucket.rend()) bucket.erase(std::next(pos).base());
    if (bucket.empty()) index.erase(it);
}

void Scene::renamed(SceneObject& o, Name before) {
    if (!o.joined_ || o.removed_) return;
    indexRemove(byName_, before, &o);
    indexAdd(byName_, o.name_, &o);
}

void Scene::retagged(SceneObject& o, Name before) {
    if (!o.joined_ || o.removed_) return;
    indexRemove(byTag_, before, &o);
    indexAdd(byTag_, o.tag_, &o);
}

SceneObject* Scene::find(std::string_view nameOrPath) const {
    const bool fromTop = !nameOrPath.empty() && nameOrPath.front() == '/';
    if (fromTop) nameOrPath.remove_prefix(1);
    const auto slash = nameOrPath.find('/');
    const std::string_view first = nameOrPath.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : nameOrPath.substr(slash + 1);
    auto it = byName_.find(Name(first));
    if (it == byName_.end()) return nullptr;
    for (SceneObject* o : it->second) {
        if (fromTop && o->parent_) continue;
        if (rest.empty()) {
            if (o->activeInHierarchy_) return o;
        } else if (SceneObject* found = o->findChild(rest); found && found->activeInHierarchy_) {
            return found;
        }
    }
    return nullptr;
}

SceneObject* Scene::findWithTag(Name tag) const {
    auto it = byTag_.find(tag);
    if (it == byTag_.end()) return nullptr;
    for (SceneObject* o : it->second)
        if (o->activeInHierarchy_) return o;
    return nullptr;
}

std::vector<SceneObject*> Scene::findAllWithTag(Name tag) const {
    std::vector<SceneObject*> found;
    if (auto it = byTag_.find(tag); it != byTag_.end()) found.reserve(it->second.size());
    forEachWithTag(tag, [&](SceneObject& o) { found.push_back(&o); });
    return found;
}

int Scene::countWithTag(Name tag) const {
    int n = 0;
    forEachWithTag(tag, [&](SceneObject&) { ++n; });
    return n;
}

// --- spawning ---

namespace {
class CloneMap final : public RemapContext {
public:
    std::unordered_map<const SceneObject*, SceneObject*> copies;
    SceneObject* map(SceneObject* original) const override {
        if (!original) return nullptr;
        auto it = copies.find(original);
        return it == copies.end() ? original : it->second;
    }
};
}  // namespace

SceneObject& Scene::cloneTree(const SceneObject& original, SceneObject* parent,
                              std::vector<std::pair<const SceneObject*, SceneObject*>>& map) {
    SceneObject& o = createDetached(original.name_, parent);
    o.tag_ = original.tag_;
    o.layer_ = original.layer_;
    o.activeSelf_ = original.activeSelf_;
    o.localPosition_ = original.localPosition_;
    o.localRotation_ = original.localRotation_;
    o.localScale_ = original.localScale_;
    for (const auto& c : original.components_)
        if (!c->removed_) addDetached(o, c->class_->clone(*c), *c->class_);
    map.emplace_back(&original, &o);
    for (const SceneObject* child : original.children_)
        if (!child->removed_) cloneTree(*child, &o, map);
    return o;
}

SceneObject& Scene::spawn(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation) {
    std::vector<std::pair<const SceneObject*, SceneObject*>> pairs;
    SceneObject& copy = cloneTree(original, parent, pairs);
    copy.name_ = Name(original.name() + "(Clone)");
    if (!parent) {
        // A copy of a child object keeps the original's world pose.
        copy.localPosition_ = original.position();
        copy.localRotation_ = original.rotation();
        copy.localScale_ = original.lossyScale();
    }
    // Placed before it joins, so its awake step sees where it is.
    if (position) copy.setPosition(*position);
    if (rotation) copy.setRotation(*rotation);
    CloneMap remap;
    for (auto [from, to] : pairs) remap.copies.emplace(from, to);
    for (auto [from, to] : pairs)
        for (auto& c : to->components_)
            for (const FieldInfo& f : c->class_->fields) f.remap(*c, remap);
    join(copy);
    if (Trace::on(TraceKind::Spawn)) [[unlikely]]
        TraceEvent(TraceKind::Spawn).text("template", original.name()).text("name", copy.name()).point("position", copy.position());
    return copy;
}

SceneObject& Scene::instantiate(const SceneObject& original, SceneObject* parent) {
    return spawn(original, parent, nullptr, nullptr);
}

SceneObject& Scene::instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    return spawn(original, parent, &position, &rotation);
}

SceneObject& Scene::instantiate(const Prefab& prefab, SceneObject* parent) {
    return instantiatePrefab(prefab, *this, parent, nullptr, nullptr, engine_.content());
}

SceneObject& Scene::instantiate(const Prefab& prefab, Vec3 position, Quat rotation, SceneObject* parent) {
    return instantiatePrefab(prefab, *this, parent, &position, &rotation, engine_.content());
}

// --- removal ---

void Scene::destroy(SceneObject& object, float delay) {
    if (object.removed_) return;
    if (delay <= 0) object.removalScheduled_ = true;
    removals_.push_back({object.handle(), delay <= 0 ? -1.0 : engine_.clock().timePrecise() + delay, removalOrder_++});
    std::push_heap(removals_.begin(), removals_.end());
}

void Scene::destroy(Component& component) {
    if (component.removed_) return;
    componentRemovals_.emplace_back(&component);
}

void Scene::removeNow(SceneObject& root) {
    if (root.removed_) return;
    // A scene being replaced goes whole: the scene line says so.
    if (Trace::on(TraceKind::Remove) && !clearing_) [[unlikely]]
        TraceEvent(TraceKind::Remove).text("name", root.name()).point("position", root.position());
    // Switch the tree off first: every live component gets onDisable and loses its sequences.
    root.refreshActive(false);
    auto finish = [&](auto& self, SceneObject& o) -> void {
        for (auto& c : o.components_) removeComponentNow(*c);
        if (o.joined_) {
            indexRemove(byTag_, o.tag_, &o);
            indexRemove(byName_, o.name_, &o);
        }
        o.removed_ = true;
        removedObjects_.push_back(&o);
        for (SceneObject* child : o.children_) self(self, *child);
    };
    finish(finish, root);
    // From the back: clearing a scene removes the newest roots first.
    auto& siblings = root.parent_ ? root.parent_->children_ : roots_;
    if (auto pos = std::find(siblings.rbegin(), siblings.rend(), &root); pos != siblings.rend()) siblings.erase(std::next(pos).base());
    needsCompaction_ = true;
}

void Scene::removeComponentNow(Component& c) {
    if (c.removed_) return;
    if (c.live_) {
        c.live_ = false;
        c.stepping_ = false;
        guarded(&c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.awoken_) guarded(&c, "onDestroy", [&] { c.onDestroy(); });
    engine_.scheduler().cancelInvokes(c);
    engine_.scheduler().stopAll(c);
    c.removed_ = true;
    if (!c.object_->removed_) trimmedObjects_.emplace_back(c.object_);
    needsCompaction_ = true;
}

void Scene::runRemovals(double gameTime) {
    // New removals may be requested by onDestroy steps while this runs: walk by index.
    for (std::size_t i = 0; i < componentRemovals_.size(); ++i)
        if (Component* c = componentRemovals_[i].get()) removeComponentNow(*c);
    componentRemovals_.clear();
    // onDestroy steps may ask for more removals meanwhile; those due now go this frame too.
    while (!removals_.empty() && removals_.front().due <= gameTime + 1e-9) {
        std::pop_heap(removals_.begin(), removals_.end());
        const Removal r = removals_.back();
        removals_.pop_back();
        if (auto* o = static_cast<SceneObject*>(Referable::resolve(r.target))) removeNow(*o);
    }
    if (needsCompaction_) compact();
}

void Scene::compact() {
    needsCompaction_ = false;
    auto gone = [](const Component* c) { return c->removed_; };
    std::erase_if(frameList_, gone);
    std::erase_if(lateList_, gone);
    std::erase_if(guiList_, gone);
    for (auto& ref : trimmedObjects_)
        if (SceneObject* o = ref.get(); o && !o->removed_) std::erase_if(o->components_, [](const auto& c) { return c->removed_; });
    trimmedObjects_.clear();
    // Free the removed objects (their handles read empty from here on), leaving holes.
    for (SceneObject* o : removedObjects_) {
        objects_[o->sceneIndex_].reset();
        ++holes_;
    }
    removedObjects_.clear();
    if (holes_ * 4 > objects_.size()) {
        std::erase_if(objects_, [](const auto& o) { return !o; });
        for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->sceneIndex_ = i;
        holes_ = 0;
    }
}

void Scene::clear() {
    // Roots are removed in reverse so that each erase from the roots list is cheap, and the
    // indexes are dropped whole rather than object by object.
    clearing_ = true;
    byTag_.clear();
    byName_.clear();
    while (!roots_.empty()) removeNow(*roots_.back());
    clearing_ = false;
    byTag_.clear();  // objects spawned by the removal hooks went in, and are gone too
    byName_.clear();
    componentRemovals_.clear();
    removals_.clear();
    pendingStart_.clear();
    compact();
}

// --- frame phases ---

void Scene::runStarts() {
    if (pendingStart_.empty()) return;
    std::vector<Ref<Component>> due;
    due.swap(pendingStart_);
    for (auto& ref : due) {
        Component* c = ref.get();
        if (!c || c->removed_ || c->started_ || !c->live_) continue;
        c->started_ = true;
        c->stepping_ = true;
        guarded(c, "start", [&] { c->start(); });
    }
}

void Scene::runFrameSteps() {
    // Indexed: steps may spawn objects, whose components join the list but wait for their
    // start in the next frame.
    const std::size_t n = frameList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = frameList_[i];
        if (!c->stepping_) continue;
        // Not guarded(), which costs more than a frame step can spare; the trace still wants
        // to know who sends what.
        detail::runningStep = c;
        try {
            c->frame();
        } catch (const std::exception& e) {
            reportFault(c, "frame", e);
        }
    }
    detail::runningStep = nullptr;
}

void Scene::runLateSteps() {
    const std::size_t n = lateList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = lateList_[i];
        if (c->stepping_) guarded(c, "lateFrame", [&] { c->lateFrame(); });
    }
}

void Scene::runGuiSteps() {
    const std::size_t n = guiList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = guiList_[i];
        if (c->stepping_) guarded(c, "gui", [&] { c->gui(); });
    }
}

}  // namespace rl

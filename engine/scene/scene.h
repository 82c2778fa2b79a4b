#pragma once
// A scene: its objects, the indexes that find them, and the per-frame lists of components.
// The scene stays consistent while it is walked: objects spawned during a frame step start in
// the next frame, and removals happen at the end of the frame.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/math.h"
#include "engine/base/name.h"
#include "engine/scene/object.h"

namespace rl {

class Content;
class Engine;
class Prefab;
struct SceneBlueprint;

class Scene {
public:
    Scene(Engine& engine, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return engine_; }
    const std::string& name() const { return name_; }
    // Different for every scene the process makes (a new scene may reuse an old one's memory).
    std::uint64_t serial() const { return serial_; }
    // Position in the build order; -1 for a scene loaded from a file outside it.
    int buildIndex() const { return buildIndex_; }

    // A new, active, empty object at the origin (under `parent` if given).
    SceneObject& createObject(Name name, SceneObject* parent = nullptr);

    // Spawns a copy of `original` and everything under it, named after it with "(Clone)".
    // References in designer fields that point inside the original point inside the copy.
    SceneObject& instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& instantiate(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
    // Spawns a prefab; the copy is named after the prefab with "(Clone)".
    SceneObject& instantiate(const Prefab& prefab, SceneObject* parent = nullptr);
    SceneObject& instantiate(const Prefab& prefab, Vec3 position, Quat rotation, SceneObject* parent = nullptr);

    // Removal at the end of this frame, or after `delay` seconds of game time.
    void destroy(SceneObject& object, float delay = 0);
    void destroy(Component& component);

    // Lookups find active objects only; among several matches the earliest created wins.
    SceneObject* find(std::string_view nameOrPath) const;  // "Name", or "Root/Child/..." from the top
    SceneObject* findWithTag(Name tag) const;
    std::vector<SceneObject*> findAllWithTag(Name tag) const;
    int countWithTag(Name tag) const;
    template <class F> void forEachWithTag(Name tag, F&& f) const {
        auto it = byTag_.find(tag);
        if (it == byTag_.end()) return;
        for (SceneObject* o : it->second)
            if (o->activeInHierarchy()) f(*o);
    }
    // Every object of the scene, active or not, in creation order.
    // Objects created by `f` are not visited.
    template <class F> void forEachObject(F&& f) const {
        const std::size_t n = objects_.size();
        for (std::size_t i = 0; i < n; ++i)
            if (objects_[i] && !objects_[i]->removed_) f(*objects_[i]);
    }
    const std::vector<SceneObject*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size() - holes_; }

    // Frame phases, run by the engine in this order.
    void runStarts();
    void runFrameSteps();
    void runLateSteps();
    void runGuiSteps();
    void runRemovals(double gameTime);

    // --- building trees without running hooks (loader and spawning) ---
    SceneObject& createDetached(Name name, SceneObject* parent);
    Component& addDetached(SceneObject& object, std::unique_ptr<Component> component, const ComponentClass& cls);
    // Puts a detached tree into play: indexes it and runs awake / onEnable where active.
    void join(SceneObject& root);
    void join(std::span<SceneObject* const> roots);
    // Removes everything now (the scene is being replaced).
    void clear();

private:
    friend class SceneObject;
    friend class Component;

    void adopt(SceneObject& object);  // index a joined object and its components
    void enlist(Component& c);
    void activateComponent(Component& c);    // awake (once) and onEnable where due
    void deactivateComponent(Component& c);  // onDisable and sequence cut-off
    void indexAdd(std::unordered_map<Name, std::vector<SceneObject*>>& index, Name key, SceneObject* o);
    void indexRemove(std::unordered_map<Name, std::vector<SceneObject*>>& index, Name key, SceneObject* o);
    void renamed(SceneObject& o, Name before);
    void retagged(SceneObject& o, Name before);
    void removeNow(SceneObject& o);
    void removeComponentNow(Component& c);
    void compact();
    SceneObject& spawn(const SceneObject& original, SceneObject* parent, const Vec3* position, const Quat* rotation);
    SceneObject& cloneTree(const SceneObject& original, SceneObject* parent, std::vector<std::pair<const SceneObject*, SceneObject*>>& map);

    Engine& engine_;
    std::string name_;
    int buildIndex_;
    // In creation order. Removed objects leave a hole (null) until holes are a quarter of the
    // list, so that removing one object does not walk all the others.
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::size_t holes_ = 0;
    std::vector<SceneObject*> removedObjects_;   // removed this frame, freed at compaction
    std::vector<Ref<SceneObject>> trimmedObjects_;  // lost a component this frame
    bool clearing_ = false;
    std::vector<SceneObject*> roots_;
    std::unordered_map<Name, std::vector<SceneObject*>> byTag_;
    std::unordered_map<Name, std::vector<SceneObject*>> byName_;

    std::vector<Component*> frameList_, lateList_, guiList_;
    std::vector<Ref<Component>> pendingStart_;
    struct Removal {
        Handle target;
        double due;
        std::uint64_t order;  // requests due together go in the order they were made
        // For a min-heap on (due, order).
        bool operator<(const Removal& other) const { return due != other.due ? due > other.due : order > other.order; }
    };
    // A heap: a frame looks only at the removals that fell due, however many wait.
    std::vector<Removal> removals_;
    std::uint64_t serial_ = nextSerial_++;
    static inline std::uint64_t nextSerial_ = 1;
    std::uint64_t removalOrder_ = 0;
    std::vector<Ref<Component>> componentRemovals_;
    bool needsCompaction_ = false;
};

// Making objects from blueprints read from content files (engine/content/scene_file.h reads them).
// Creates the scene's objects; awake and enable steps run once all of them exist.
void instantiateScene(const SceneBlueprint& blueprint, Scene& scene, Content& content);
SceneObject& instantiatePrefab(const Prefab& prefab, Scene& scene, SceneObject* parent, const Vec3* position,
                               const Quat* rotation, Content& content);

}  // namespace rl

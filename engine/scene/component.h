#pragma once
// Components: the game's logic, attached to scene objects. The engine calls their hooks at
// fixed moments:
//   awake      once, when the object is created or spawned active (or first becomes active)
//   onEnable   each time the component becomes live (enabled, and its object active)
//   start      once, before the first frame step, in the frame after it became live
//   frame      every frame while live; lateFrame after all frame steps; gui in the GUI pass
//   triggerEnter / triggerExit when another collider enters / leaves a trigger volume of
//              the object (both objects' components are told)
//   onDisable  each time it stops being live; onDestroy once, when it is removed
// A StepFault thrown from any hook ends that step only: one log line, and the game goes on.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/name.h"
#include "engine/scene/message.h"
#include "engine/scene/ref.h"

namespace rl {

class Component;
class SceneObject;
class Collider;
class Sequence;
class FieldContext;
class RemapContext;

// Whether a value suits a field: its kind first, then the range the class declared (every
// number in the value, so a list's entries and a vector's parts each keep to it).
struct FieldCheck {
    bool (*kind)(const nlohmann::json& value, FieldContext& ctx, std::string& why) = nullptr;
    bool ranged = false;
    double min = 0, max = 0;
    // Fills `why` when the value does not suit. Runs before anything is created.
    bool operator()(const nlohmann::json& value, FieldContext& ctx, std::string& why) const;
};

struct FieldInfo {
    std::string name;
    std::string (*expected)();  // what a scene file must give, for error lines: "a number"
    FieldCheck check;
    void (*apply)(Component& target, const nlohmann::json& value, FieldContext& ctx);
    // After cloning: points references into the copied tree at their copies.
    void (*remap)(Component& target, const RemapContext& ctx);
    // For reference fields: tells the references their field's name ("Enemy.target"), for the
    // line logged when one is followed unset.
    void (*label)(Component& target) = nullptr;
    // The field's value as a scene file would give it (a reference as the path of its object,
    // a clip or prefab by name; null when unset or gone).
    void (*write)(const Component& target, nlohmann::json& out) = nullptr;
};

struct OperationInfo {
    Name name;
    void (*call)(Component& target, const MessageArg& arg);
};

// The designer fields and named operations a class declares: its own, and (once the
// registry has been asked for anything) those of the base whose table it inherits, base first.
struct ComponentTable {
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // The class whose table this one inherits (declared with RL_BASE), if any.
    const std::type_info* base = nullptr;
};

// What the engine knows of one component class: how to make, copy and fill it, and which
// operations are reachable by name.
class ComponentClass : public ComponentTable {
public:
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    bool hasFrame = false, hasLateFrame = false, hasGui = false;

    const OperationInfo* findOperation(Name op) const {
        for (const OperationInfo& o : operations)
            if (o.name == op) return &o;
        return nullptr;
    }
    const FieldInfo* findField(std::string_view field) const;
    // A default-made instance, for "is this class a kind of X" questions before loading.
    const Component& prototype() const;

    // Registered classes, by the name scene files use.
    static const ComponentClass* find(std::string_view name);
    static const ComponentClass* find(const std::type_info& type);
    static std::vector<const ComponentClass*> all();
    static void add(ComponentClass& cls, const std::type_info& type);
    // A table that derived classes inherit but that scene files cannot name (a base class).
    static void addBase(ComponentTable& table, const std::type_info& type);

private:
    mutable std::unique_ptr<Component> prototype_;
};

class Component : public Referable {
public:
    Component() = default;
    // Copies (spawning) take the designer fields and state, never the engine's bookkeeping.
    Component(const Component& other) : Referable(other), enabled_(other.enabled_), class_(other.class_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    const ComponentClass& componentClass() const { return *class_; }
    const std::string& className() const { return class_->name; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const { return live_; }

    // Hooks (see the top of this file). Public so that registration can tell which a class has.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void frame() {}
    virtual void lateFrame() {}
    virtual void gui() {}
    virtual void triggerEnter(Collider& /*other*/) {}
    virtual void triggerExit(Collider& /*other*/) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Delayed and repeating invocations of this component's operations, on the game clock.
    // They run in the frame in which they fall due, whether or not the component is enabled,
    // and die with the component.
    void invoke(Name operation, float delay);
    void invokeRepeating(Name operation, float delay, float rate);
    void cancelInvoke();
    void cancelInvoke(Name operation);
    bool isInvoking() const;
    bool isInvoking(Name operation) const;

    // Timed sequences owned by this component: the first step runs inside this call; the
    // sequence is cut off (its remaining steps never run) when the object is deactivated or
    // removed. Returns 0 when the sequence could not start (the object is inactive).
    std::uint32_t startSequence(Sequence sequence);
    void stopSequence(std::uint32_t id);
    void stopAllSequences();
    int runningSequences() const { return static_cast<int>(sequences_.size()); }

    // Runs an operation of this component by name now; false when it has none of that name.
    bool call(Name operation, const MessageArg& arg = {});

    // Shorthands for the object's lookups.
    template <class T> T* getComponent() const;

    // What a tester sees of this component, for the report's watches, the trace and an
    // inspector: {"class", "enabled", "fields": the designer fields as a scene file gives them,
    // "state": what describeState adds}. Values only, never addresses, so two runs of the same
    // inputs describe alike.
    void describe(nlohmann::json& out) const;
    void describeFields(nlohmann::json& out) const;
    // The run-time state a class adds beside its designer fields (clip counts, a behaviour's
    // state, ...): keys of `out`, an object. Nothing by default.
    virtual void describeState(nlohmann::json& /*out*/) const {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class Scheduler;
    friend class Engine;
    friend class ComponentClass;

    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;        // enabled and object active in hierarchy
    bool stepping_ = false;    // live and started: gets frame steps
    bool removed_ = false;     // removal has begun; no more hooks
    const ComponentClass* class_ = nullptr;
    std::vector<std::uint32_t> sequences_;  // ids of the running sequences it owns
    int pendingInvokes_ = 0;
};

// The registered class of T; throws std::logic_error when T was never registered.
template <class T> const ComponentClass& classOf() {
    static const ComponentClass* cls = [] {
        const ComponentClass* c = ComponentClass::find(typeid(T));
        if (!c) throw std::logic_error(std::string("component class not registered: ") + typeid(T).name());
        return c;
    }();
    return *cls;
}

}  // namespace rl

/*
 * Holds the registry of component classes and the parts of Component that lean on the engine:
 * switching on and off, delayed calls, sequences, and calling an operation by name. Classes enter
 * the registry through ComponentClass::add, and later lookups read it by name or by C++ type.
 * Delayed calls and sequences are handed to the current Engine's scheduler, so they need an engine
 * in place. Faults end in reportFault, which logs a given one as an error only the first time.
 */
#include "engine/component.h"

#include <algorithm>
#include <map>
#include <typeindex>
#include <unordered_set>

#include "engine/engine.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/register.h"
#include "engine/scene.h"
#include "engine/scheduler.h"

namespace rl {
namespace {

// Two indexes over the same classes. The pointers are not owned, so a registered class must live
// as long as lookups may return it. std::less<> allows searching by string_view without building a
// string.
struct Registry {
    std::map<std::string, const ComponentClass*, std::less<>> byName;
    std::map<std::type_index, const ComponentClass*> byType;
};

// Created on first use, so classes can register during static initialisation whatever the order of
// the source files.
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

// --- classes ---

void ComponentClass::add(const ComponentClass& cls, const std::type_info& type) {
    Registry& r = registry();
    // Adding the same class object again is harmless. A different object under a taken name throws
    // before either map is changed.
    if (auto it = r.byName.find(cls.name); it != r.byName.end() && it->second != &cls)
        throw std::logic_error("two component classes registered as " + cls.name);
    r.byName[cls.name] = &cls;
    r.byType[std::type_index(type)] = &cls;
}

const ComponentClass* ComponentClass::find(std::string_view name) {
    const Registry& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentClass* ComponentClass::find(const std::type_info& type) {
    const Registry& r = registry();
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

// Sorted by class name, since it walks the name map.
std::vector<const ComponentClass*> ComponentClass::all() {
    std::vector<const ComponentClass*> out;
    for (const auto& [name, cls] : registry().byName) out.push_back(cls);
    return out;
}

const FieldInfo* ComponentClass::findField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

const Component& ComponentClass::prototype() const {
    // Made on first request and kept, so later calls return the same instance. class_ is set by
    // hand here because methods such as call look things up through it.
    if (!prototype_) {
        prototype_ = create();
        prototype_->class_ = this;
    }
    return *prototype_;
}

// --- components ---

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    // Setting the current value again stops here, so the scene is not told twice about one change.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an object, after removal, or before the object has joined, there is nothing to
    // switch in the scene: only the flag is stored.
    if (!object_ || removed_ || !object_->joined_) return;
    Scene& scene = object_->scene();
    if (enabled) scene.activateComponent(*this);
    else scene.deactivateComponent(*this);
}

// The -1 keeps a single call apart from a repeating one: invokeRepeating raises negative rates to
// 0, so it can never pass -1 itself.
void Component::invoke(Name operation, float delay) { Engine::current().scheduler().invoke(*this, operation, delay, -1); }

void Component::invokeRepeating(Name operation, float delay, float rate) {
    Engine::current().scheduler().invoke(*this, operation, delay, std::max(0.0f, rate));
}

void Component::cancelInvoke() { Engine::current().scheduler().cancelInvokes(*this); }
void Component::cancelInvoke(Name operation) { Engine::current().scheduler().cancelInvokes(*this, operation); }
bool Component::isInvoking() const { return Engine::current().scheduler().isInvoking(*this, Name()); }
bool Component::isInvoking(Name operation) const { return Engine::current().scheduler().isInvoking(*this, operation); }

std::uint32_t Component::startSequence(Sequence sequence) {
    return Engine::current().scheduler().start(*this, std::move(sequence));
}

void Component::stopSequence(std::uint32_t id) { Engine::current().scheduler().stop(*this, id); }
void Component::stopAllSequences() { Engine::current().scheduler().stopAll(*this); }

bool Component::call(Name operation, const MessageArg& arg) {
    // False means only that the class has no such operation. True says it was found and handed to
    // guarded, not that it did its work.
    const OperationInfo* op = class_->findOperation(operation);
    if (!op) return false;
    guarded(this, operation.str(), [&] { op->call(*this, arg); });
    return true;
}

// --- faults ---

void reportFault(const Component* component, std::string_view step, const std::exception& fault) {
    // Key: which component, which step, which fault. Repeats drop to debug level.
    static std::unordered_set<std::string> seen;
    const std::string where = component ? fmt::format("{} on \"{}\"", component->className(), component->object().name())
                                        : std::string("a removed component");
    // Slot and generation identify the component, so two with the same name are kept apart and
    // renaming one does not make an old fault new. Faults without a component all share 0|0 and
    // differ only by step and text.
    std::string key = fmt::format("{}|{}|{}|{}", component ? component->handle().slot : 0u,
                                  component ? component->handle().generation : 0u, step, fault.what());
    const bool first = seen.insert(std::move(key)).second;
    if (first) Log::error("{} ({}): {}", where, step, fault.what());
    else Log::debug("{} ({}): {} (again)", where, step, fault.what());
}

// An exception_ptr can only be looked into by rethrowing it, so it must not be null. Anything not
// derived from std::exception becomes "unknown fault", and repeats of it at one step on one
// component count as the same fault.
void reportFault(const Component* component, std::string_view step, std::exception_ptr fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& e) {
        reportFault(component, step, e);
    } catch (...) {
        reportFault(component, step, std::runtime_error("unknown fault"));
    }
}

std::string describeArg(const MessageArg& arg) {
    // std::visit picks the overload by the type held, so a type added to MessageArg needs a
    // wording here too.
    struct V {
        std::string operator()(std::monostate) const { return "no argument"; }
        std::string operator()(int i) const { return fmt::format("the whole number {}", i); }
        std::string operator()(float f) const { return fmt::format("the number {}", f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return fmt::format("the string \"{}\"", s); }
    };
    return std::visit(V{}, arg);
}

namespace detail {

// Always throws, so the operation's body is not run with an argument of the wrong type.
void wrongArgument(const char* wanted, const MessageArg& got) {
    throw StepFault(fmt::format("the operation takes {}, but was given {}", wanted, describeArg(got)));
}

// The id from startSequence is dropped, so the caller gets nothing to pass to stopSequence.
void startFromCall(Component& owner, Sequence sequence) { owner.startSequence(std::move(sequence)); }

}  // namespace detail

}  // namespace rl

/*
 * Keeps the registry of component classes and carries out what a component does for itself:
 * describing its fields, switching on and off, running named operations and reporting faults.
 * Classes and base tables register first, by type and, for classes, by name; the first lookup then
 * joins inherited fields and operations into the tables, and later lookups read the joined result.
 * Registration therefore has to be finished before anything is looked up. Delays and sequences are
 * handed to the current engine's scheduler.
 */
#include "engine/scene/component.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "engine/scene/guard.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "engine/scene/scheduler.h"

namespace rl {
namespace {

struct Registry {
    std::map<std::string, ComponentClass*, std::less<>> byName;
    std::map<std::type_index, ComponentClass*> byType;
    std::map<std::type_index, ComponentTable*> bases;  // tables only derived classes use
    std::once_flag inherited;
};

// Registrations run from static initialisers in any order, so a derived class cannot copy
// its base's table when it registers: the tables are joined on the first question instead.
ComponentTable* tableOf(Registry& r, const std::type_info& type) {
    if (auto it = r.bases.find(std::type_index(type)); it != r.bases.end()) return it->second;
    if (auto it = r.byType.find(std::type_index(type)); it != r.byType.end()) return it->second;
    return nullptr;
}

// Joins the base's own table before copying from it, so a chain comes out root first: with field a
// in the root, b in the middle and c in the leaf, the leaf ends with a, b, c. Tables in `done` are
// skipped, since joining one twice would find its inherited fields already listed and throw.
void inherit(Registry& r, ComponentTable& table, const char* name, std::vector<const ComponentTable*>& done) {
    if (!table.base || std::find(done.begin(), done.end(), &table) != done.end()) return;
    ComponentTable* base = tableOf(r, *table.base);
    if (!base) throw std::logic_error(std::string(name) + " inherits the table of a class that was never registered");
    inherit(r, *base, name, done);
    std::vector<FieldInfo> fields = base->fields;
    for (const FieldInfo& f : table.fields) {
        for (const FieldInfo& inherited : base->fields)
            if (inherited.name == f.name) throw std::logic_error(std::string(name) + " lists the inherited field " + f.name);
        fields.push_back(f);
    }
    // An operation the class declares again is its own: it comes first, so that it is found.
    std::vector<OperationInfo> operations = table.operations;
    for (const OperationInfo& o : base->operations)
        if (std::none_of(operations.begin(), operations.end(), [&](const OperationInfo& own) { return own.name == o.name; }))
            operations.push_back(o);
    // Stored only after the checks above, so a table that fails them keeps its own lists.
    table.fields = std::move(fields);
    table.operations = std::move(operations);
    done.push_back(&table);
}

Registry& registry() {
    static Registry r;
    return r;
}

// The registry with every inherited table joined in; registration itself uses registry().
Registry& resolved() {
    Registry& r = registry();
    std::call_once(r.inherited, [&] {
        std::vector<const ComponentTable*> done;
        // The maps are sorted by type and by name, not by depth; the recursion in inherit and the
        // shared `done` make that order harmless.
        for (auto& [type, table] : r.bases) inherit(r, *table, "a base class", done);
        for (auto& [name, cls] : r.byName) inherit(r, *cls, cls->name.c_str(), done);
    });
    return r;
}

}  // namespace

// --- classes ---

void ComponentClass::add(ComponentClass& cls, const std::type_info& type) {
    Registry& r = registry();
    // Adding the same object again under its name is accepted; a different object with that name
    // is refused.
    if (auto it = r.byName.find(cls.name); it != r.byName.end() && it->second != &cls)
        throw std::logic_error("two component classes registered as " + cls.name);
    r.byName[cls.name] = &cls;
    r.byType[std::type_index(type)] = &cls;
}

void ComponentClass::addBase(ComponentTable& table, const std::type_info& type) { registry().bases[std::type_index(type)] = &table; }

const ComponentClass* ComponentClass::find(std::string_view name) {
    const Registry& r = resolved();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const ComponentClass* ComponentClass::find(const std::type_info& type) {
    const Registry& r = resolved();
    auto it = r.byType.find(std::type_index(type));
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const ComponentClass*> ComponentClass::all() {
    std::vector<const ComponentClass*> out;
    for (const auto& [name, cls] : resolved().byName) out.push_back(cls);
    return out;
}

const FieldInfo* ComponentClass::findField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

namespace {
// The first number of `v` (a number, or lists of them) outside [min, max]: fills `why`.
bool numbersWithin(const nlohmann::json& v, double min, double max, const std::string& entry, std::string& why) {
    // Nested lists recurse, and `entry` grows into the place of the bad number: [[1, 2], [3, 99]]
    // with a range of 0 to 10 gives "entry 1, part 1 must be between 0 and 10, got 99".
    if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (!numbersWithin(v[i], min, max, entry.empty() ? fmt::format("entry {}", i) : fmt::format("{}, part {}", entry, i), why))
                return false;
        return true;
    }
    // A null or a string has no number to test and passes; refusing the wrong kind is left to the
    // kind check, which runs first.
    if (!v.is_number()) return true;
    const double d = v.get<double>();
    if (d >= min && d <= max) return true;
    why = fmt::format("{}must be between {} and {}, got {}", entry.empty() ? "" : entry + " ", min, max, v.dump());
    return false;
}
}  // namespace

bool FieldCheck::operator()(const nlohmann::json& value, FieldContext& ctx, std::string& why) const {
    if (!kind(value, ctx, why)) return false;
    return !ranged || numbersWithin(value, min, max, {}, why);
}

// Made on the first question and kept for later ones. The class pointer is set here so that
// className() works, but no object is attached, so object() must not be used on it.
const Component& ComponentClass::prototype() const {
    if (!prototype_) {
        prototype_ = create();
        prototype_->class_ = this;
    }
    return *prototype_;
}

// --- components ---

Component::~Component() = default;

void Component::describeFields(nlohmann::json& out) const {
    out = nlohmann::json::object();
    // Without a class the result stays an empty object; a field without a write function still
    // appears, as null.
    if (!class_) return;
    for (const FieldInfo& f : class_->fields) {
        nlohmann::json value;
        if (f.write) f.write(*this, value);
        out[f.name] = std::move(value);
    }
}

void Component::describe(nlohmann::json& out) const {
    out = nlohmann::json::object();
    out["class"] = class_ ? class_->name : std::string("?");
    out["enabled"] = enabled_;
    describeFields(out["fields"]);
    nlohmann::json state = nlohmann::json::object();
    describeState(state);
    out["state"] = std::move(state);
}

// --- writing field values back ---

std::string objectPath(const SceneObject& o) {
    std::string path = o.name();
    for (const SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

void FieldCodec<PrefabRef>::write(const PrefabRef& f, nlohmann::json& out) {
    out = f ? nlohmann::json(f->name) : nlohmann::json(nullptr);
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is already stored, so a component with no object, in removal, or on an object
    // that has not joined keeps it without the scene being told.
    if (!object_ || removed_ || !object_->joined_) return;
    Scene& scene = object_->scene();
    if (enabled) scene.activateComponent(*this);
    else scene.deactivateComponent(*this);
}

// Passes -1 where invokeRepeating passes its rate; the clamp to 0 there keeps a caller's negative
// rate from looking like a single invocation.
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

// The result says only whether the class has the operation, not how the call went. The trace line
// is written before the early return, so a name that matches nothing is traced too, with a count
// of 0.
bool Component::call(Name operation, const MessageArg& arg) {
    const OperationInfo* op = class_->findOperation(operation);
    if (Trace::on(TraceKind::Message)) [[unlikely]] detail::traceMessage(object(), operation, arg, op ? 1 : 0, "call");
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
    // The fault's text is part of the key, so a message with a changing number in it counts as new
    // each time. Without a component the handle parts are 0 and 0, so removed components share one
    // key per step and text.
    std::string key = fmt::format("{}|{}|{}|{}", component ? component->handle().slot : 0u,
                                  component ? component->handle().generation : 0u, step, fault.what());
    const bool first = seen.insert(std::move(key)).second;
    if (first) Log::error("{} ({}): {}", where, step, fault.what());
    else Log::debug("{} ({}): {} (again)", where, step, fault.what());
}

// Rethrows to recover the type, then passes on to the overload above. Anything not derived from
// std::exception gets one fixed text, so its repeats in the same step are still recognised.
// `fault` must hold an exception.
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

// Does not return. A string "abc" given where "a number" is wanted reads: the operation takes a
// number, but was given the string "abc".
void wrongArgument(const char* wanted, const MessageArg& got) {
    throw StepFault(fmt::format("the operation takes {}, but was given {}", wanted, describeArg(got)));
}

// The sequence's id is dropped, so it cannot be stopped singly through stopSequence;
// stopAllSequences still applies.
void startFromCall(Component& owner, Sequence sequence) { owner.startSequence(std::move(sequence)); }

}  // namespace detail

}  // namespace rl

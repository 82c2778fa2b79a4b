/*
 * Takes changes to a running scene, checks them and holds them in a queue until the next frame
 * begins. The set methods parse and check typed text and push an Edit, or return the reason for a
 * refusal and leave the scene alone. Later, apply looks at each target again, because objects and
 * references may have gone in between, and makes the changes in queue order. Field values pass
 * through the component class's FieldInfo, with LiveContext turning typed paths into live objects.
 * The path helpers find and match objects by their place in the hierarchy.
 */
#include "engine/scene/live_edit.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/content/json_file.h"
#include "engine/content/scene_file.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl {
namespace {

using json = nlohmann::json;

// Whether `o`'s path from the top is `path`, compared from the end without building it.
bool hasPath(const SceneObject& o, std::string_view path) {
    // Cuts names off the end while climbing to the top. For "Player/Camera" and a Camera under
    // Player, "Camera" goes first, then the slash, then "Player", and it matches because nothing
    // is left when the parents run out. "XPlayer/Camera" fails there with "X" left over.
    const SceneObject* at = &o;
    while (at) {
        const std::string& name = at->name();
        if (path.size() < name.size() || path.substr(path.size() - name.size()) != name) return false;
        path.remove_suffix(name.size());
        at = at->parent();
        if (!at) return path.empty();
        // A parent remains, so a slash must come before the name just cut. "Camera" alone fails
        // here for a Camera under Player: a path has to start at the top.
        if (path.empty() || path.back() != '/') return false;
        path.remove_suffix(1);
    }
    return false;
}

// What a field's checks see while a scene runs: paths name live objects from the top of the
// scene (as the fields write them), each standing for a node made for it on the way.
class LiveContext final : public FieldContext {
public:
    LiveContext(const Scene& scene, Content& content) : scene_(scene), content_(content) {}

    // The field checks work on blueprint nodes, so each call makes one holding just the name and
    // records the live object behind it for objectFor. The unique_ptr keeps the node's address
    // fixed while the vector grows, and both the returned pointer and the map's key depend on that
    // address.
    const BlueprintNode* resolve(std::string_view path, std::string& why) const override {
        if (path.empty()) {
            why = "an empty path names no object";
            return nullptr;
        }
        SceneObject* o = findByPath(scene_, path);
        if (!o) {
            why = fmt::format("no object has the path \"{}\"", path);
            return nullptr;
        }
        auto node = std::make_unique<BlueprintNode>();
        node->name = o->name();
        objects_[node.get()] = o;
        return nodes_.emplace_back(std::move(node)).get();
    }
    // Asks the live object, since a node made by resolve has no components of its own. A node this
    // context did not make carries nothing.
    bool carries(const BlueprintNode& node, bool (*isA)(const Component&)) const override {
        const SceneObject* o = objectFor(node);
        if (!o) return false;
        for (const auto& c : o->components())
            if (isA(*c)) return true;
        return false;
    }
    PrefabRef prefab(std::string_view name, std::string& why) const override {
        try {
            return content_.prefab(name);
        } catch (const LoadError& e) {
            why = e.what();
            return nullptr;
        }
    }
    Content& content() const override { return content_; }
    SceneObject* objectFor(const BlueprintNode& node) const override {
        auto it = objects_.find(&node);
        return it == objects_.end() ? nullptr : it->second;
    }

private:
    const Scene& scene_;
    Content& content_;
    // Mutable because resolve is const yet has to record what it made. The map holds plain object
    // pointers, so keep a context no longer than the one check or change it was built for.
    mutable std::vector<std::unique_ptr<BlueprintNode>> nodes_;
    mutable std::unordered_map<const BlueprintNode*, SceneObject*> objects_;
};

// `text` as JSON; text that is not JSON stands for itself where the field holds a string or
// a path (so a name need not be typed in quotes).
std::optional<json> readTyped(std::string_view text, bool textField, std::string& why) {
    // The false turns parse exceptions off, so bad text comes back as a discarded value. Text that
    // does parse is taken as JSON even for a text field: 12 becomes a number, and needs quotes to
    // be a string.
    json value = json::parse(text, nullptr, false);
    if (!value.is_discarded()) return value;
    if (textField) return json(std::string(text));
    why = fmt::format("\"{}\" is not a value a scene file could give",
                      text.size() > 60 ? std::string(text.substr(0, 60)) + "..." : std::string(text));
    return std::nullopt;
}

const char* poseName(PoseField which) {
    switch (which) {
        case PoseField::Position:
            return "position";
        case PoseField::Rotation:
            return "rotation";
        case PoseField::Scale:
            return "scale";
    }
    return "?";
}

}  // namespace

// The walk goes on after a match, so the test on found both keeps the first object visited and
// spares the rest the comparison.
SceneObject* findByPath(const Scene& scene, std::string_view path) {
    SceneObject* found = nullptr;
    scene.forEachObject([&](SceneObject& o) {
        // One on its way out is as good as gone.
        if (!found && !o.pendingRemoval() && hasPath(o, path)) found = &o;
    });
    return found;
}

bool answersTo(const SceneObject& object, std::string_view what) {
    if (object.tag().str() == what) return true;
    const std::string path = objectPath(object);
    if (path == what) return true;
    // For "Camera" against "Player/Camera" the sizes are 6 and 13: the last 6 characters match and
    // the one before them, at index 6, is the slash. "era" matches the tail too but has an "m"
    // before it, so a part of a name is not enough.
    return path.size() > what.size() + 1 && path.compare(path.size() - what.size(), what.size(), what) == 0 &&
           path[path.size() - what.size() - 1] == '/';
}

// Gives null when the field is unknown or has no write function.
json LiveEdits::fieldValue(const Component& component, std::string_view field) {
    json value;
    if (const FieldInfo* f = component.componentClass().findField(field); f && f->write) f->write(component, value);
    return value;
}

// Empty means the value passes. It runs when a value is proposed and again in apply, each time
// with a fresh context on the component's own scene. A JSON exception raised by the check becomes
// a reason instead of escaping to the caller.
std::string LiveEdits::checkField(Component& component, std::string_view field, const json& value) const {
    const ComponentClass& cls = component.componentClass();
    const FieldInfo* info = cls.findField(field);
    if (!info) return fmt::format("{} has no field \"{}\"", cls.name, field);
    LiveContext ctx(component.object().scene(), content_);
    try {
        return fieldValueFault(cls, *info, value, ctx);
    } catch (const json::exception& e) {
        return fmt::format("{}.{}: {}", cls.name, info->name, jsonfile::libraryReason(e));
    }
}

// The present value decides how loosely the text is read: a string or null lets bare words
// through. An unknown field also reads as null, so its text gets as far as checkField, which
// reports the missing field.
std::string LiveEdits::setField(Component& component, std::string_view field, std::string_view text) {
    if (!refusal_.empty()) return refusal_;
    const json now = fieldValue(component, field);
    std::string why;
    const std::optional<json> value = readTyped(text, now.is_string() || now.is_null(), why);
    if (!value) return why;
    if (std::string fault = checkField(component, field, *value); !fault.empty()) return fault;
    queue_.push_back({Kind::Field, &component.object(), &component, std::string(field), {}, *value});
    return {};
}

// Here readVec3 is run for its faults alone and its result is dropped. Since apply takes elements
// 0, 1 and 2 straight from the JSON, a pose must pass this reading before it is queued.
std::string LiveEdits::setPose(SceneObject& object, PoseField which, std::string_view text) {
    if (!refusal_.empty()) return refusal_;
    std::string why;
    const std::optional<json> value = readTyped(text, false, why);
    if (!value) return why;
    const std::string path = objectPath(object);
    try {
        // The loader's own reading of a pose, its faults placed at the object: "Player: /position/1: ..."
        const std::filesystem::path place(path);
        (void)readVec3(*value, {&place, std::string("/") + poseName(which)});
    } catch (const LoadError& e) {
        return e.what();
    }
    queue_.push_back({Kind::Pose, &object, nullptr, {}, which, *value});
    return {};
}

std::string LiveEdits::setActive(SceneObject& object, bool active) {
    if (!refusal_.empty()) return refusal_;
    queue_.push_back({Kind::Active, &object, nullptr, {}, {}, {}, active});
    return {};
}

std::string LiveEdits::setEnabled(Component& component, bool enabled) {
    if (!refusal_.empty()) return refusal_;
    queue_.push_back({Kind::Enabled, &component.object(), &component, {}, {}, {}, enabled});
    return {};
}

std::string LiveEdits::setTimeScale(std::string_view text) {
    if (!refusal_.empty()) return refusal_;
    std::string why;
    const std::optional<json> value = readTyped(text, false, why);
    if (!value) return why;
    // The kind is tested first because get<double> throws on a string. Both ends are allowed: 0
    // and 100 pass, -1 and 100.5 do not.
    if (!value->is_number() || !(value->get<double>() >= 0 && value->get<double>() <= 100))
        return "the time scale must be a number from 0 to 100";
    Edit e{Kind::TimeScale};
    e.value = *value;
    queue_.push_back(std::move(e));
    return {};
}

std::vector<std::string> LiveEdits::apply() {
    std::vector<std::string> faults;
    // Taking the whole queue first means a change proposed by a hook during this loop waits for
    // the next apply, and the loop never walks a vector that is growing.
    std::vector<Edit> edits = std::move(queue_);
    queue_.clear();
    for (const Edit& e : edits) {
        // Has to come before the target test, which would count an edit without an object as gone.
        // With no engine there is no clock, and the edit is passed over without a fault.
        if (e.kind == Kind::TimeScale) {
            if (Engine::exists()) Engine::current().clock().setTimeScale(e.value.get<float>());
            continue;
        }
        SceneObject* object = e.object.get();
        Component* component = e.component.get();
        const bool needsComponent = e.kind == Kind::Field || e.kind == Kind::Enabled;
        // An object awaiting removal counts as gone even while its Ref still gives a pointer. A
        // missing component matters just for Field and Enabled, since Pose and Active edits carry
        // none.
        const bool gone = !object || object->pendingRemoval() || (needsComponent && !component);
        if (gone) {
            faults.push_back(e.kind == Kind::Field ? fmt::format("{}: not set, its object is gone", e.field)
                                                   : std::string("not changed: its object is gone"));
            continue;
        }
        // A hook the change runs (a component's onEnable) may fail: that change alone is lost.
        try {
            switch (e.kind) {
                case Kind::TimeScale:
                    break;  // made above: it has no object
                case Kind::Active:
                    object->setActive(e.flag);
                    break;
                case Kind::Enabled:
                    component->setEnabled(e.flag);
                    break;
                case Kind::Pose: {
                    const Vec3 v{e.value[0].get<float>(), e.value[1].get<float>(), e.value[2].get<float>()};
                    if (e.pose == PoseField::Position)
                        object->setLocalPosition(v);
                    else if (e.pose == PoseField::Rotation)
                        object->setLocalEulerAngles(v);
                    else
                        object->setLocalScale(v);
                    break;
                }
                case Kind::Field: {
                    // A reference's object may have gone since it was typed in.
                    if (std::string fault = checkField(*component, e.field, e.value); !fault.empty()) {
                        faults.push_back(std::move(fault));
                        break;
                    }
                    // The pointer can be followed unchecked because checkField has just passed,
                    // and it returns a fault for an unknown field.
                    const FieldInfo& info = *component->componentClass().findField(e.field);
                    LiveContext ctx(object->scene(), content_);
                    info.apply(*component, e.value, ctx);
                    if (info.label) info.label(*component);
                    break;
                }
            }
        } catch (const std::exception& fault) {
            faults.push_back(fmt::format("{}: {}", objectPath(*object), fault.what()));
        }
    }
    return faults;
}

}  // namespace rl

namespace rl {

void LiveEdits::beforeFrameSteps() {
    // This return is what keeps lastFaults_ through idle frames: applying an empty queue would
    // replace it with an empty list.
    if (queue_.empty()) return;
    lastFaults_ = apply();
    for (const std::string& fault : lastFaults_) Log::warn("live edit: {}", fault);
}

}  // namespace rl

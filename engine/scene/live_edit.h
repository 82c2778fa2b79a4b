#pragma once
// Changes to a running scene made from outside it (the window's inspector): an object's active
// flag and local pose, a component's enabled flag and its designer fields. A value is typed as a
// scene file gives it and checked when it is proposed, as the loader checks a file's value
// (kinds, declared ranges, reference paths, prefab names); it is applied at the start of the
// next frame (the engine runs `apply` before the frame's steps when this is one of its
// systems), checked again then, and dropped when its object or component is gone. Main thread
// only.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/scene/ref.h"

namespace rl {

class Component;
class Content;
class Scene;
class SceneObject;

enum class PoseField { Position, Rotation, Scale };  // local, rotation as Euler degrees

class LiveEdits : public EngineSystem {
public:
    explicit LiveEdits(Content& content) : content_(content) {}

    // Each returns empty when the change is queued, otherwise why it cannot be made (nothing
    // queued). `text` is JSON; for a field that holds text or an object's path, text that is
    // not JSON is taken as the string itself.
    std::string setField(Component& component, std::string_view field, std::string_view text);
    std::string setPose(SceneObject& object, PoseField which, std::string_view text);
    std::string setActive(SceneObject& object, bool active);
    std::string setEnabled(Component& component, bool enabled);
    // The game clock's time scale, from 0 (game time stands still) to 100, as a script sets it.
    std::string setTimeScale(std::string_view text);

    // From now on every change is refused with `why` (a session being recorded: its demo
    // replays inputs, not changes made from outside).
    void refuseChanges(std::string why) { refusal_ = std::move(why); }
    const std::string& refusal() const { return refusal_; }

    // Makes the queued changes in the order proposed. Returns why any could not be made (its
    // target removed since, a reference's object gone); those are dropped.
    std::vector<std::string> apply();
    std::size_t pending() const { return queue_.size(); }
    // The engine's frame: applies what is queued; what could not be made is logged and kept
    // for `lastFaults` until the next changes are applied.
    void beforeFrameSteps() override;
    const std::vector<std::string>& lastFaults() const { return lastFaults_; }

    // The field's value as a scene file would give it.
    static nlohmann::json fieldValue(const Component& component, std::string_view field);

private:
    enum class Kind { Field, Pose, Active, Enabled, TimeScale };
    struct Edit {
        Kind kind;
        Ref<SceneObject> object;
        Ref<Component> component;
        std::string field;  // Field: its name
        PoseField pose = PoseField::Position;
        nlohmann::json value;
        bool flag = false;
    };
    std::string checkField(Component& component, std::string_view field, const nlohmann::json& value) const;

    Content& content_;
    std::vector<Edit> queue_;
    std::vector<std::string> lastFaults_;
    std::string refusal_;
};

// The object whose path from the top (as objectPath writes it) is `path`, active or not and
// not being removed; the earliest created when several share it.
SceneObject* findByPath(const Scene& scene, std::string_view path);
// Whether `object` is what a tester names with `what`: its path from the top, the end of that
// path after a '/' ("Player/Camera", "Rifle"), or its tag (a watch, the inspector's selection).
bool answersTo(const SceneObject& object, std::string_view what);

}  // namespace rl

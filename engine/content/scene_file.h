#pragma once
// Scene and prefab files (JSON, under content/) and the content folder they live in.
//
// A scene file:   {"name": "Level1.1", "objects": [ <object>, ... ]}
// An object:      {"name": "Hub", "tag": "Untagged", "layer": 0, "active": true,
//                  "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//                  "components": [ {"type": "LevelLogic", "enabled": true, <field>: <value>, ...} ],
//                  "children": [ <object>, ... ]}
// A placed prefab: {"prefab": "Soldier", ...any object key...}: the object keys override the
//                  prefab root's; a component entry whose type the root already has sets
//                  fields on it, any other is added; children are added.
//                  "overrides": {"Player/Camera/Gunspring/Rifle": {"active": false},
//                                "Player": {"components": [{"type": "WeaponInventory", ...}]}}
//                  reaches objects below the placed root: each key is a path from the root
//                  ("." is the root itself), each value takes active, tag, layer, position,
//                  rotation, scale, components (merged as on the root) and children (added).
//                  Paths are applied in sorted order, so one that adds an object comes before
//                  a deeper one that names it. Component values' paths start where the
//                  placement's own do (in a scene, at its top: "PlayerRig/Player/..."). A path
//                  that names no object, a key not in that list or a bad value fails the load
//                  like any other fault.
// A prefab file (content/prefabs/NAME.json) is one object, the prefab's root.
//
// Loading checks everything before anything is created: a fault is reported as
// "file: place: reason" and nothing is loaded. Reading and checking know nothing of scenes;
// the scene side makes objects from what was read (instantiateScene, engine/scene/scene.h).
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/errors.h"
#include "engine/base/math.h"
#include "engine/content/json_file.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace rl {

class SceneObject;

struct ComponentBlueprint {
    struct Value {
        const FieldInfo* field;
        nlohmann::json value;
        const BlueprintNode* scope;  // where its paths start
        std::string place;           // "file: /json/pointer", for messages
    };
    const ComponentClass* cls = nullptr;
    bool enabled = true;
    std::vector<Value> values;
};

struct BlueprintNode {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    std::vector<ComponentBlueprint> components;
    std::vector<std::unique_ptr<BlueprintNode>> children;
    BlueprintNode* parent = nullptr;
    std::string place;
};

class Prefab {
public:
    std::string name;
    std::filesystem::path file;
    std::unique_ptr<BlueprintNode> root;
};

struct SceneBlueprint {
    std::string name;
    std::filesystem::path file;
    BlueprintNode top;  // not an object: its children are the scene's top-level objects
};

// The content folder: the build order (build.json), scene files (scenes/NAME.json) and
// prefabs (prefabs/NAME.json, loaded once and kept). Safe to use from the loader thread.
class Content {
public:
    // Throws LoadError when the build order cannot be read.
    explicit Content(std::filesystem::path dir);

    const std::filesystem::path& dir() const { return dir_; }
    const std::vector<std::string>& buildOrder() const { return buildOrder_; }
    int buildIndex(std::string_view scene) const;  // -1 when not in the build order
    std::filesystem::path sceneFile(std::string_view scene) const;
    // Throws LoadError for a missing or faulty prefab.
    PrefabRef prefab(std::string_view name);

private:
    std::filesystem::path dir_;
    std::vector<std::string> buildOrder_;
    std::recursive_mutex mutex_;
    std::map<std::string, PrefabRef, std::less<>> prefabs_;
    std::set<std::string, std::less<>> loading_;
};

// Reads a scene file in stages, so that a load can report progress (or run on a thread).
// Every stage throws LoadError on a fault.
class SceneReader {
public:
    SceneReader(Content& content, std::filesystem::path file, std::string name);
    static constexpr int kStages = 4;
    void runStage(int stage);  // 0: read, 1: parse, 2: build the tree, 3: check the values
    std::unique_ptr<SceneBlueprint> take() { return std::move(blueprint_); }

private:
    Content& content_;
    std::filesystem::path file_;
    std::string name_;
    std::string text_;
    nlohmann::json json_;
    std::unique_ptr<SceneBlueprint> blueprint_;
};

// A position, Euler angles or a scale as a scene file gives them: three numbers, each within
// 1e9 either way. Throws LoadError at `at`.
Vec3 readVec3(const nlohmann::json& v, const jsonfile::Place& at);
// Why `value` does not suit `field` of `cls` ("ParticleBurst.count: must be between 0 and 1000,
// got 5000"), or empty when it does: the loader's check of every value a file gives, and of
// values changed while a scene runs.
std::string fieldValueFault(const ComponentClass& cls, const FieldInfo& field, const nlohmann::json& value, FieldContext& ctx);

std::unique_ptr<SceneBlueprint> readScene(Content& content, const std::filesystem::path& file, std::string name);

// What designer fields read from files see, both when they are checked (no objects yet) and
// when the objects made for them are filled. A value's paths start at its scope: set it
// before each value.
class BlueprintContext final : public FieldContext {
public:
    using Objects = std::unordered_map<const BlueprintNode*, SceneObject*>;
    // `objects`: the object made for each node, or null while checking.
    BlueprintContext(Content& content, const Objects* objects);
    void setScope(const BlueprintNode* scope) { scope_ = scope; }

    const BlueprintNode* resolve(std::string_view path, std::string& why) const override;
    bool carries(const BlueprintNode& node, bool (*isA)(const Component&)) const override;
    PrefabRef prefab(std::string_view name, std::string& why) const override;
    Content& content() const override { return content_; }
    SceneObject* objectFor(const BlueprintNode& node) const override;

private:
    Content& content_;
    const Objects* objects_;
    const BlueprintNode* scope_ = nullptr;
};

}  // namespace rl

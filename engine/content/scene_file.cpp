/*
 * Turns scene and prefab JSON into trees of blueprint nodes and checks the values in them against
 * their component classes, all before a scene object exists. SceneReader reads, parses, builds and
 * checks in that order. Building goes through TreeBuilder, which asks Content::prefab for each
 * placed prefab; that method runs a TreeBuilder of its own on the prefab's file, so the two call
 * each other as deep as prefabs are nested. Each stored value carries a raw pointer to the node
 * its paths start from, so nodes live on the heap and are never moved once made.
 */
#include "engine/content/scene_file.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "engine/content/json_file.h"

namespace rl {
namespace {

using json = nlohmann::json;

using jsonfile::Place;
using jsonfile::typeName;

// Positions, angles and scales beyond this are no place in a level and near float's end.
constexpr double kLargestCoordinate = 1e9;
// Longest prefab name: a file name must fit the file system (255 bytes with ".json").
constexpr std::size_t kLongestPrefabName = 200;

// Records each original and its copy in `map`, parent before children. The copied component values
// still have scopes pointing into the original tree; copyPrefabTree redirects them afterwards.
std::unique_ptr<BlueprintNode> copyTree(const BlueprintNode& from, BlueprintNode* parent,
                                        std::unordered_map<const BlueprintNode*, const BlueprintNode*>& map) {
    auto to = std::make_unique<BlueprintNode>();
    to->name = from.name;
    to->tag = from.tag;
    to->layer = from.layer;
    to->active = from.active;
    to->position = from.position;
    to->rotation = from.rotation;
    to->scale = from.scale;
    to->components = from.components;
    to->place = from.place;
    to->parent = parent;
    map[&from] = to.get();
    for (const auto& c : from.children) to->children.push_back(copyTree(*c, to.get(), map));
    return to;
}

// A deep copy whose paths that started inside the original now start inside the copy.
std::unique_ptr<BlueprintNode> copyPrefabTree(const BlueprintNode& root) {
    // Without the redirection a path such as "Gun" in a placed prefab would be looked up in the
    // shared prefab tree and not in this placement. A scope that is not in the map lies outside
    // the copied tree and stays as it is.
    std::unordered_map<const BlueprintNode*, const BlueprintNode*> map;
    auto copy = copyTree(root, nullptr, map);
    auto fix = [&](auto& self, BlueprintNode& n) -> void {
        for (auto& c : n.components)
            for (auto& v : c.values)
                if (auto it = map.find(v.scope); it != map.end()) v.scope = it->second;
        for (auto& child : n.children) self(self, *child);
    };
    fix(fix, *copy);
    return copy;
}

// Walks down from `scope` by child names, one path part at a time, and returns null with the
// reason in `why` when a step fails. `scopeIsObject` says whether "." may name the scope itself,
// which it may not for a scene's top node.
const BlueprintNode* resolvePath(const BlueprintNode& scope, bool scopeIsObject, std::string_view path, std::string& why) {
    if (path == ".") {
        if (scopeIsObject) return &scope;
        why = "\".\" names no object here (it means the root of a prefab)";
        return nullptr;
    }
    if (path.empty()) {
        why = "an empty path names no object";
        return nullptr;
    }
    const BlueprintNode* at = &scope;
    std::string_view rest = path;
    while (!rest.empty()) {
        // For "Player/Camera" the slash is at 6, so `part` is "Player" and `rest` becomes
        // "Camera". The next round finds no slash: `part` is all of "Camera" and `rest` becomes
        // empty, which ends the loop.
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        const BlueprintNode* next = nullptr;
        // The scan goes on after a match to catch a second child of the same name. Siblings may
        // share a name in a file; only a path that has to choose between them is refused.
        for (const auto& c : at->children) {
            if (c->name != part) continue;
            if (next) {
                why = fmt::format("the path \"{}\" is ambiguous: more than one \"{}\"", path, part);
                return nullptr;
            }
            next = c.get();
        }
        if (!next) {
            why = fmt::format("no object \"{}\" (path \"{}\")", part, path);
            return nullptr;
        }
        at = next;
    }
    return at;
}

// Turns JSON objects into blueprint nodes, expanding prefabs.
class TreeBuilder {
public:
    // These are the keys readKeys handles. A key added there must be added here and to the list in
    // readObjectUnguarded, or it is refused; one added here alone would be accepted in an override
    // and then ignored.
    static inline const std::set<std::string, std::less<>> kOverridable = {"active",   "tag",   "layer",      "position",
                                                                           "rotation", "scale", "components", "children"};

    TreeBuilder(Content& content, const std::filesystem::path& file) : content_(content), file_(file) {}

    // `scope`: where the paths of values read from this file start.
    void readComponents(const json& list, const Place& at, BlueprintNode& node, const BlueprintNode* scope) {
        if (!list.is_array()) at.fail(fmt::format("\"components\" must be a list, got {}", typeName(list)));
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const Place here = at / i;
            if (!c.is_object()) here.fail(fmt::format("a component must be an object, got {}", typeName(c)));
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) here.fail("a component needs a \"type\" string");
            const ComponentClass* cls = ComponentClass::find(type->get<std::string>());
            if (!cls) (here / "type").fail(fmt::format("unknown component type \"{}\"", type->get<std::string>()));

            // A placed prefab's root already carrying this type: these values go onto it.
            ComponentBlueprint* target = nullptr;
            // Only the first component of the type is taken. The search also sees components added
            // earlier in this same list, so when merging, two entries of one new type end up as
            // one component. Without merging, each entry adds its own.
            if (mergeIntoExisting_)
                for (auto& existing : node.components)
                    if (existing.cls == cls) {
                        target = &existing;
                        break;
                    }
            // `target` is taken after the push_back because growing the vector may move its
            // elements. It stays valid for the rest of this entry, as nothing more is added to
            // node.components until the next one.
            if (!target) {
                node.components.push_back({cls, true, {}});
                target = &node.components.back();
            }
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                if (it.key() == "enabled") {
                    if (!it->is_boolean()) (here / "enabled").fail("\"enabled\" must be true or false");
                    target->enabled = it->get<bool>();
                    continue;
                }
                const FieldInfo* field = cls->findField(it.key());
                if (!field) (here / it.key()).fail(fmt::format("{} has no field \"{}\"", cls->name, it.key()));
                // A merged field is appended and does not replace the prefab's value, so `values`
                // can hold the same field twice, the prefab's first. Each keeps its own scope and
                // place, and checkValues looks at both.
                target->values.push_back({field, *it, scope, (here / it.key()).str()});
            }
        }
    }

    // The keys an object shares with a placed prefab's root and its overrides. `merge`: a
    // component whose type the node already has sets fields on it instead of adding another.
    void readKeys(const json& o, const Place& at, BlueprintNode& node, const BlueprintNode* valueScope, bool merge, int depth) {
        // A key that is absent leaves the node as it came: the defaults for a plain object, the
        // prefab's settings for a placed one.
        if (auto it = o.find("tag"); it != o.end()) {
            if (!it->is_string()) (at / "tag").fail("\"tag\" must be a string");
            node.tag = it->get<std::string>();
        }
        if (auto it = o.find("layer"); it != o.end()) {
            // The range is tested as long long before narrowing to int; 4294967296 cut to 32 bits
            // would otherwise pass as layer 0. A number written as 3.0 is not an integer to the
            // library and is refused.
            if (!it->is_number_integer() || it->get<long long>() < 0 || it->get<long long>() > 31)
                (at / "layer").fail("\"layer\" must be a whole number from 0 to 31");
            node.layer = it->get<int>();
        }
        if (auto it = o.find("active"); it != o.end()) {
            if (!it->is_boolean()) (at / "active").fail("\"active\" must be true or false");
            node.active = it->get<bool>();
        }
        if (auto it = o.find("position"); it != o.end()) node.position = readVec3(*it, at / "position");
        // The three angles become a quaternion that replaces the node's rotation; it is not
        // combined with the one a prefab gave it.
        if (auto it = o.find("rotation"); it != o.end()) node.rotation = fromEuler(readVec3(*it, at / "rotation"));
        if (auto it = o.find("scale"); it != o.end()) node.scale = readVec3(*it, at / "scale");
        if (auto it = o.find("components"); it != o.end()) {
            // The flag hands `merge` to readComponents. It is cleared before the children are
            // read, and readComponents reads no objects itself, so it concerns this node alone.
            mergeIntoExisting_ = merge;
            readComponents(*it, at / "components", node, valueScope);
            mergeIntoExisting_ = false;
        }
        // Children are appended after those a prefab already brought. They get the same scope as
        // this node's values, so all objects written in one file share one starting point for
        // their paths.
        if (auto it = o.find("children"); it != o.end()) {
            if (!it->is_array()) (at / "children").fail("\"children\" must be a list");
            for (std::size_t i = 0; i < it->size(); ++i)
                node.children.push_back(readObject((*it)[i], at / "children" / i, &node, valueScope, depth + 1));
        }
    }

    // A fault the library throws while an object is read is placed at that object.
    std::unique_ptr<BlueprintNode> readObject(const json& o, const Place& at, BlueprintNode* parent, const BlueprintNode* scope,
                                              int depth) {
        return jsonfile::atPlace(at.str(), [&] { return readObjectUnguarded(o, at, parent, scope, depth); });
    }

    std::unique_ptr<BlueprintNode> readObjectUnguarded(const json& o, const Place& at, BlueprintNode* parent,
                                                       const BlueprintNode* scope, int depth) {
        // The steps below depend on their order: the node is made or copied first, then named,
        // then given its own keys, and the overrides come last so that their paths can also reach
        // children this placement has just added.
        if (!o.is_object()) at.fail(fmt::format("an object must be a JSON object, got {}", typeName(o)));
        // Bounds the recursion. The outermost object is at depth 0, so 64 is still accepted and 65
        // is not. A prefab file starts again at 0, whatever the depth of its placement.
        if (depth > 64) at.fail("objects are nested too deeply");
        static const std::set<std::string, std::less<>> keys = {
            "name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children", "prefab", "overrides"};
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!keys.count(it.key())) (at / it.key()).fail(fmt::format("unknown key \"{}\"", it.key()));

        std::unique_ptr<BlueprintNode> node;
        const bool placed = o.contains("prefab");
        if (placed) {
            const json& p = o["prefab"];
            if (!p.is_string()) (at / "prefab").fail("\"prefab\" must be the name of a prefab");
            PrefabRef prefab;
            // The fault is thrown again at the key that places the prefab, with the prefab's own
            // message as the reason, so the error line shows both ends.
            try {
                prefab = content_.prefab(p.get<std::string>());
            } catch (const LoadError& e) {
                (at / "prefab").fail(e.what());
            }
            // Content keeps one tree per prefab for all placements, and the steps below change the
            // node, so they need a copy.
            node = copyPrefabTree(*prefab->root);
        } else {
            node = std::make_unique<BlueprintNode>();
            if (!o.contains("name")) at.fail("an object needs a \"name\"");
        }
        // copyPrefabTree leaves the root without a parent. Only the root takes the place of this
        // object; the nodes below it keep their places in the prefab's file.
        node->parent = parent;
        node->place = at.str();
        // A placed prefab without a "name" keeps the name of its prefab's root.
        if (auto it = o.find("name"); it != o.end()) {
            if (!it->is_string()) (at / "name").fail("\"name\" must be a string");
            node->name = it->get<std::string>();
        }
        // resolvePath relies on both rules: a '/' in a name would be split as two steps, and an
        // empty name would match the empty part in a path like "A//B".
        if (node->name.empty()) (at / "name").fail("an object's name cannot be empty");
        if (node->name.find('/') != std::string::npos) (at / "name").fail("an object's name cannot contain '/'");
        // Paths inside a prefab file start at its root; in a scene they start at the top.
        const BlueprintNode* valueScope = scope ? scope : node.get();
        // `placed` is the merge argument: components listed on a placed prefab go onto the root's
        // existing ones, while a plain object gets a new component for each entry.
        readKeys(o, at, *node, valueScope, placed, depth);

        if (auto it = o.find("overrides"); it != o.end()) {
            const Place here = at / "overrides";
            if (!placed) here.fail("only a placed prefab takes \"overrides\"");
            if (!it->is_object())
                here.fail(fmt::format("\"overrides\" must be an object of paths below the placed prefab, got {}", typeName(*it)));
            // The keys come sorted, so an object added by one override ("Rig" adding "Lamp")
            // is there for a deeper path ("Rig/Lamp").
            for (auto e = it->begin(); e != it->end(); ++e) {
                // Each path is looked up in the tree as the overrides before it have left it.
                const Place target = here / e.key();
                std::string why;
                // The node is this placement's own copy: changing it leaves the prefab alone.
                auto* found = const_cast<BlueprintNode*>(resolvePath(*node, true, e.key(), why));
                if (!found) target.fail(why);
                if (!e->is_object()) target.fail(fmt::format("an override must be an object, got {}", typeName(*e)));
                for (auto k = e->begin(); k != e->end(); ++k)
                    if (!kOverridable.count(k.key()))
                        (target / k.key())
                            .fail(fmt::format(
                                "an override cannot set \"{}\" (it takes active, tag, layer, position, rotation, scale, "
                                "components and children)",
                                k.key()));
                // Values get the scope of the file that places the prefab, although the node they
                // go onto came from the prefab. Components are merged here in every case.
                readKeys(*e, target, *found, valueScope, true, depth + 1);
            }
        }
        return node;
    }

private:
    Content& content_;
    const std::filesystem::path& file_;
    bool mergeIntoExisting_ = false;
};

// Why a prefab name read from a file cannot be a prefab's, or null.
const char* prefabNameFault(std::string_view name) {
    // Returns fixed text, so the caller can hold the pointer without owning it. The length is
    // counted in bytes: 200 plus the 5 of ".json" stays below the 255 of the file system.
    if (name.empty()) return "a prefab name cannot be empty";
    if (name.size() > kLongestPrefabName) return "a prefab name is at most 200 characters";
    if (name.find_first_of("/\\:") != std::string_view::npos) return "a prefab name cannot contain '/', '\\' or ':'";
    // Refused anywhere in the name, so "a..b" fails too.
    if (name.find("..") != std::string_view::npos) return "a prefab name cannot contain \"..\"";
    // The cast matters where char is signed: bytes of UTF-8 letters, 0x80 and above, would be
    // negative there and be taken for control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "a prefab name cannot contain control characters";
    return nullptr;
}

// A name in quotes, cut short enough for an error line.
std::string quoted(std::string_view name) {
    if (name.size() <= 40) return fmt::format("\"{}\"", name);
    return fmt::format("\"{}…\" ({} characters)", name.substr(0, 40), name.size());
}

// Runs on a finished tree, because a value's path may name an object that comes later in the file.
// Values copied from a prefab are checked again in each placement, where overrides and added
// children may have changed what their paths find. The first fault ends the walk.
void checkValues(Content& content, const BlueprintNode& node) {
    BlueprintContext ctx(content, nullptr);
    auto walk = [&](auto& self, const BlueprintNode& n) -> void {
        for (const auto& c : n.components)
            for (const auto& v : c.values) {
                // Neighbouring values can have different scopes, one from the prefab and one from
                // the placing file, so the scope is set for each value.
                ctx.setScope(v.scope);
                const std::string fault = jsonfile::atPlace(v.place, [&] { return fieldValueFault(*c.cls, *v.field, v.value, ctx); });
                if (!fault.empty()) throw LoadError(fmt::format("{}: {}", v.place, fault));
            }
        for (const auto& child : n.children) self(self, *child);
    };
    walk(walk, node);
}

}  // namespace

// --- values read from files ---

Vec3 readVec3(const json& v, const Place& at) {
    // The kind and count are tested first, so the elements can be read as doubles below. The range
    // test asks for "not within", which also refuses a NaN, for which each comparison is false.
    // 1e9 itself passes, 1000000001 does not.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        at.fail(fmt::format("expected a list of 3 numbers, got {}", typeName(v)));
    // A double beyond float's range has no float to become (undefined behaviour).
    for (std::size_t i = 0; i < 3; ++i)
        if (!(std::fabs(v[i].get<double>()) <= kLargestCoordinate))
            (at / i).fail(fmt::format("{} is out of range (at most {:g} either way)", v[i].dump(), kLargestCoordinate));
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// The field's own check decides. If it refuses without a reason, the text is built from what the
// field expects and the type it got; otherwise its reason follows the class and field names.
std::string fieldValueFault(const ComponentClass& cls, const FieldInfo& field, const json& value, FieldContext& ctx) {
    std::string why;
    if (field.check(value, ctx, why)) return {};
    return why.empty() ? fmt::format("{}.{} expects {}, got {}", cls.name, field.name, field.expected(), typeName(value))
                       : fmt::format("{}.{}: {}", cls.name, field.name, why);
}

// Keeps references to both, so the content and the map must outlive the context.
BlueprintContext::BlueprintContext(Content& content, const Objects* objects) : content_(content), objects_(objects) {}

// A scene's top node is the one scope with neither parent nor name, and "." is refused there. A
// prefab's root has no parent while it is checked, but it has a name, since readObject refuses
// empty ones. setScope must have been given a node before this is called.
const BlueprintNode* BlueprintContext::resolve(std::string_view path, std::string& why) const {
    return resolvePath(*scope_, scope_->parent != nullptr || !scope_->name.empty(), path, why);
}

// Asks the class's prototype, so it works while no component has been created. Disabled components
// count as well.
bool BlueprintContext::carries(const BlueprintNode& node, bool (*isA)(const Component&)) const {
    for (const auto& c : node.components)
        if (isA(c.cls->prototype())) return true;
    return false;
}

// Field checks report through `why` and not by throwing, so a load fault is turned into a reason.
// Asking may read and check another prefab file on the spot.
PrefabRef BlueprintContext::prefab(std::string_view name, std::string& why) const {
    try {
        return content_.prefab(name);
    } catch (const LoadError& e) {
        why = e.what();
        return nullptr;
    }
}

// Null both while checking, when there is no map, and for a node the map does not hold.
SceneObject* BlueprintContext::objectFor(const BlueprintNode& node) const {
    if (!objects_) return nullptr;
    auto it = objects_->find(&node);
    return it == objects_->end() ? nullptr : it->second;
}

// --- content folder ---

Content::Content(std::filesystem::path dir) : dir_(std::move(dir)) {
    // Only the names are checked; no scene file is opened here. "scenes" is tested with contains()
    // first because operator[] on a const JSON object requires the key to exist.
    const auto file = dir_ / "build.json";
    const json order = jsonfile::read(file);
    const Place at{&file, ""};
    if (!order.is_object() || !order.contains("scenes") || !order["scenes"].is_array())
        at.fail("expected {\"scenes\": [names in build order]}");
    for (std::size_t i = 0; i < order["scenes"].size(); ++i) {
        const json& s = order["scenes"][i];
        if (!s.is_string() || s.get<std::string>().empty()) (at / "scenes" / i).fail("a scene name must be a non-empty string");
        buildOrder_.push_back(s.get<std::string>());
    }
}

// A scene listed twice gets the index of its first entry.
int Content::buildIndex(std::string_view scene) const {
    for (std::size_t i = 0; i < buildOrder_.size(); ++i)
        if (buildOrder_[i] == scene) return static_cast<int>(i);
    return -1;
}

std::filesystem::path Content::sceneFile(std::string_view scene) const {
    return dir_ / "scenes" / (std::string(scene) + ".json");
}

PrefabRef Content::prefab(std::string_view name) {
    // The mutex is recursive because this method is entered again on the same thread, by
    // TreeBuilder for a nested prefab and by BlueprintContext::prefab during the check. It is held
    // for the whole load, so a second thread asking for the same name waits and then finds it
    // kept.
    std::lock_guard lock(mutex_);
    // Must come before the test of loading_: while its values are checked, a prefab is in both
    // collections and has to be found here.
    if (auto it = prefabs_.find(name); it != prefabs_.end()) return it->second;
    // The name becomes a file name: one that could reach outside prefabs/ or that no file
    // system takes is refused as the name it is, before the file system sees it.
    if (const char* why = prefabNameFault(name)) throw LoadError(fmt::format("no prefab named {}: {}", quoted(name), why));
    // loading_ holds the names being loaded further up the call stack. If A places B and B places
    // A, the second request for A finds it there and fails instead of recursing without end.
    if (loading_.count(name)) throw LoadError(fmt::format("prefab \"{}\" contains itself", name));
    const auto file = dir_ / "prefabs" / (std::string(name) + ".json");
    // With an error code exists() returns false and does not throw, so a folder that cannot be
    // read also ends in a LoadError.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        throw LoadError(fmt::format("no prefab \"{}\" ({} {})", name, file.string(), ec ? "cannot be looked at: " + ec.message() : "does not exist"));
    loading_.emplace(name);
    // Removes the name on every way out, exceptions included; otherwise a later try at a faulty
    // prefab would report that it contains itself. Being declared after the lock, it is destroyed
    // first, while the mutex is still held.
    struct Done {
        std::set<std::string, std::less<>>& set;
        std::string key;
        ~Done() { set.erase(key); }
    } done{loading_, std::string(name)};

    const json root = jsonfile::read(file);
    TreeBuilder builder(*this, file);
    auto prefab = std::make_shared<Prefab>();
    prefab->name = std::string(name);
    prefab->file = file;
    // The null scope makes the root itself the start of the paths in this file.
    prefab->root = builder.readObject(root, Place{&file, ""}, nullptr, nullptr, 0);
    // Kept before its values are checked: a prefab field naming this very prefab (a spawner of
    // its own kind) then finds it, instead of reading as the prefab containing itself. A fault
    // takes it out again, so nothing half-checked stays behind.
    const auto kept = prefabs_.emplace(std::string(name), prefab).first;
    try {
        checkValues(*this, *prefab->root);
    } catch (...) {
        // The check may have loaded and kept further prefabs, but inserting into a std::map leaves
        // its iterators valid, so `kept` still names this entry.
        prefabs_.erase(kept);
        throw;
    }
    return prefab;
}

// --- scene files ---

SceneReader::SceneReader(Content& content, std::filesystem::path file, std::string name)
    : content_(content), file_(std::move(file)), name_(std::move(name)) {}

// Each stage uses what the one before left in text_, json_ or blueprint_, so they run once each,
// from 0 to 3. Another number does nothing.
void SceneReader::runStage(int stage) {
    switch (stage) {
        case 0: text_ = jsonfile::readText(file_); break;
        case 1:
            json_ = jsonfile::parse(text_, file_);
            text_.clear();
            break;
        case 2: {
            const Place at{&file_, ""};
            if (!json_.is_object()) at.fail("a scene file must be a JSON object");
            for (auto it = json_.begin(); it != json_.end(); ++it)
                if (it.key() != "name" && it.key() != "objects") (at / it.key()).fail(fmt::format("unknown key \"{}\"", it.key()));
            // The name given by the caller comes first, and one in the file must agree with it.
            // Without a caller's name the file's counts, and without either the file name does:
            // "Test.json" becomes "Test".
            blueprint_ = std::make_unique<SceneBlueprint>();
            blueprint_->file = file_;
            blueprint_->name = name_;
            if (auto it = json_.find("name"); it != json_.end()) {
                if (!it->is_string()) (at / "name").fail("\"name\" must be a string");
                if (!name_.empty() && it->get<std::string>() != name_)
                    (at / "name").fail(fmt::format("the file names its scene \"{}\", expected \"{}\"", it->get<std::string>(), name_));
                blueprint_->name = it->get<std::string>();
            }
            if (blueprint_->name.empty()) blueprint_->name = file_.stem().string();
            const auto objects = json_.find("objects");
            if (objects == json_.end() || !objects->is_array()) at.fail("a scene needs an \"objects\" list");
            // The top node serves as parent and scope of every top-level object, by address.
            // take() hands over the unique_ptr and not the node, so those pointers stay good.
            TreeBuilder builder(content_, file_);
            for (std::size_t i = 0; i < objects->size(); ++i)
                blueprint_->top.children.push_back(
                    builder.readObject((*objects)[i], at / "objects" / i, &blueprint_->top, &blueprint_->top, 0));
            // The tree holds its own copies of the values, so the parsed file can be released
            // before the check.
            json_ = nullptr;
            break;
        }
        // A stage of its own, since paths may lead from one top-level object to any other.
        case 3: checkValues(content_, blueprint_->top); break;
        default: break;
    }
}

// Runs all stages in one go. If one throws, the reader and its partly built tree are destroyed
// with it.
std::unique_ptr<SceneBlueprint> readScene(Content& content, const std::filesystem::path& file, std::string name) {
    SceneReader reader(content, file, std::move(name));
    for (int i = 0; i < SceneReader::kStages; ++i) reader.runStage(i);
    return reader.take();
}

}  // namespace rl

/*
 * Looks up models and their parts by name and turns a model's keyframes into clips for the
 * animation system. A ModelCatalogue reads a folder's .glb files in its constructor and owns the
 * resulting models, so the pointers its lookups return last as long as it does. Clips are
 * converted only when first asked for, then shared through a cache behind a mutex. The free
 * functions and the field check all reach a catalogue through forFolder.
 */
#include "engine/render/model.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "engine/animation/clip_animation.h"
#include "engine/base/errors.h"
#include "engine/content/json_file.h"
#include "engine/engine.h"

namespace rl {

const ModelNode* Model::findNode(std::string_view wanted) const {
    const int i = nodeIndex(wanted);
    return i >= 0 ? &nodes[static_cast<std::size_t>(i)] : nullptr;
}

// Scans in order, so the first node wins when two share a name.
int Model::nodeIndex(std::string_view wanted) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == wanted) return static_cast<int>(i);
    return -1;
}

const ModelClip* Model::findClip(std::string_view wanted) const {
    for (const ModelClip& c : clips)
        if (c.name == wanted) return &c;
    return nullptr;
}

int Model::triangles() const {
    int n = 0;
    for (const ModelMesh& m : meshes) n += m.mesh.triangles();
    return n;
}

ModelCatalogue::ModelCatalogue(const std::filesystem::path& folder) : folder_(folder) {
    std::error_code ec;
    // Passing an error code makes a missing folder read as false instead of throwing, which leaves
    // the catalogue empty.
    if (!std::filesystem::is_directory(folder_, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec))
        if (entry.path().extension() == ".glb") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) models_.push_back(std::make_unique<Model>(readModel(file)));
}

const ModelCatalogue& ModelCatalogue::forFolder(const std::filesystem::path& contentDir) {
    return jsonfile::cachedPerFolder<ModelCatalogue>(contentDir, "models");
}

const Model* ModelCatalogue::find(std::string_view name) const {
    auto it = std::lower_bound(models_.begin(), models_.end(), name, [](const auto& m, std::string_view n) { return m->name < n; });
    // lower_bound gives a position for an absent name too, so the name is compared again before
    // the model counts as found.
    return it != models_.end() && (*it)->name == name ? it->get() : nullptr;
}

const Model* ModelCatalogue::find(std::string_view name, std::string& why) const {
    const Model* found = find(name);
    if (!found) why = fmt::format("no model \"{}\" in {}/models (a .glb made by models/{}.py)", name, jsonfile::shortName(folder_.parent_path()), name);
    return found;
}

const Model* findModel(std::string_view name) {
    if (!Engine::exists()) return nullptr;
    return ModelCatalogue::forFolder(Engine::current().content().dir()).find(name);
}

namespace {

// Walks from the node up to its root, putting each parent's name in front: Hand under Spine under
// Hips gives "Hips/Spine/Hand". The rig object itself is not part of the path. `node` must be a
// valid index.
std::string nodePath(const Model& model, int node) {
    std::string path = model.nodes[static_cast<std::size_t>(node)].name;
    for (int p = model.nodes[static_cast<std::size_t>(node)].parent; p >= 0; p = model.nodes[static_cast<std::size_t>(p)].parent)
        path = model.nodes[static_cast<std::size_t>(p)].name + "/" + path;
    return path;
}

AnimationClipRef convert(const Model& model, const ModelClip& from, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = from.name;
    // A clip without a positive length, such as a single-key pose, gets a thirtieth of a second,
    // so the converted length is above zero.
    clip->length = from.length > 0 ? from.length : 1.0f / 30;
    clip->wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
    for (const ModelChannel& channel : from.channels) {
        AnimationClip::Track track;
        track.path = nodePath(model, channel.node);
        // Times and values are parallel arrays and the values set the loop's bound, so each needs
        // a time at the same index.
        for (std::size_t k = 0; k < channel.positions.size(); ++k) track.positions.emplace_back(channel.positionTimes[k], channel.positions[k]);
        for (std::size_t k = 0; k < channel.rotations.size(); ++k) track.rotations.emplace_back(channel.rotationTimes[k], channel.rotations[k]);
        clip->tracks.push_back(std::move(track));
    }
    return clip;
}

}  // namespace

AnimationClipRef ModelCatalogue::clip(std::string_view name, std::string& why) const {
    {
        // The lock covers only the lookup and is released before the parsing and conversion below.
        std::lock_guard lock(clipsMutex_);
        if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    }
    std::string_view rest = name;
    const auto cut = [&]() {
        const auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        return part;
    };
    // The cuts run left to right, each shortening `rest`: "soldier/walk/loop" gives "soldier",
    // "walk" and "loop". "soldier/walk" leaves `wrap` empty and plays once, while
    // "soldier/walk/loop/x" leaves "loop/x" and is refused.
    const std::string_view modelName = cut(), clipName = cut(), wrap = rest;
    if (!wrap.empty() && wrap != "loop") {
        why = fmt::format("\"{}\": a model clip is \"model/clip\" or \"model/clip/loop\"", name);
        return nullptr;
    }
    const Model* model = find(modelName, why);
    if (!model) return nullptr;
    const ModelClip* clip = model->findClip(clipName);
    if (!clip) {
        why = fmt::format("model \"{}\" has no clip \"{}\"", modelName, clipName);
        return nullptr;
    }
    AnimationClipRef converted = convert(*model, *clip, wrap == "loop");
    std::lock_guard lock(clipsMutex_);
    // Another thread may have stored the same name since the first lookup. emplace then keeps the
    // earlier entry, so both callers share one clip. Failures return before this point and are not
    // cached.
    return clips_.emplace(std::string(name), std::move(converted)).first->second;
}

AnimationClipRef findModelClip(const std::filesystem::path& contentDir, std::string_view name, std::string& why) {
    return ModelCatalogue::forFolder(contentDir).clip(name, why);
}

bool FieldCodec<ModelName>::check(const nlohmann::json& v, FieldContext& ctx, std::string& why) {
    if (!v.is_string()) return false;
    if (v.get_ref<const std::string&>().empty()) return true;  // none
    return ModelCatalogue::forFolder(ctx.content().dir()).find(v.get_ref<const std::string&>(), why) != nullptr;
}

}  // namespace rl

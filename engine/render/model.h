#pragma once
// Models: what an artist's file holds, in the game's terms. Each model is a glTF 2.0 binary in
// the content folder's models/ ("models/crate.glb" is the model "crate"), written by a Blender
// script of models/ in the repository. The reader (gltf_reader.cpp, on assimp) turns glTF's
// right-handed space into the game's left-handed one by mirroring x, so a model's front (glTF
// +Z) stays the game's forward and its triangles keep facing out.
//
// A model is read whole: its node tree (names, parents, rest transforms), its meshes (one per
// material of a node, in the node's own space), its materials (base colour, roughness,
// metalness, the picture they wear), its skeleton (the nodes that are bones and their inverse
// bind matrices) and its animation clips (keys per node). Scene files name a model by its file
// name; a name the folder lacks refuses the scene file with its place.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/materials.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/fields.h"

namespace rl {

struct ModelNode {
    std::string name;
    int parent = -1;  // index into Model::nodes; -1 for a root
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    Mat4 rest{1.0f};  // the rest transform from the model's origin (parents applied)
};

struct ModelMesh {
    std::string name;  // the glTF mesh's name
    int node = 0;      // the node it hangs on
    int material = 0;  // index into Model::materials
    // In the node's space; a skinned mesh (its joints indexing Model::bones) in the model's
    // bind space, where the bones' inverse bind matrices start from.
    MeshData mesh;
    bool skinned() const { return mesh.skinned(); }
};

struct ModelBone {
    int node = 0;  // the node that moves it
    Mat4 inverseBind{1.0f};
};

// Keys of one node's rest transform over a clip; a channel without keys of a kind leaves that
// part at rest.
struct ModelChannel {
    int node = 0;
    std::vector<float> positionTimes, rotationTimes, scaleTimes;
    std::vector<Vec3> positions, scales;
    std::vector<Quat> rotations;
};

struct ModelClip {
    std::string name;
    float length = 0;  // seconds
    std::vector<ModelChannel> channels;
};

struct Model {
    std::string name;
    std::vector<ModelNode> nodes;  // parents before their children
    std::vector<ModelMesh> meshes;
    std::vector<MaterialInfo> materials;
    std::vector<ModelBone> bones;
    std::vector<ModelClip> clips;

    const ModelNode* findNode(std::string_view name) const;
    int nodeIndex(std::string_view name) const;  // -1 when none
    const ModelClip* findClip(std::string_view name) const;
    int triangles() const;
};

// Reads one glTF binary. Throws LoadError ("file: reason") for a file that cannot be read or
// holds something the game cannot draw (no meshes, a mesh without normals, more than
// kMaxBones bones).
// The skinning shader holds the palette in uniforms: 48 matrices are 192 of the 256 vectors
// OpenGL ES 3 promises a vertex shader, leaving room for the rest.
inline constexpr int kMaxBones = 48;
Model readModel(const std::filesystem::path& file);

// The models of a content folder, read together on first use and kept for the life of the
// process; a faulty file throws LoadError on every use.
class AnimationClip;

class ModelCatalogue {
public:
    static const ModelCatalogue& forFolder(const std::filesystem::path& contentDir);
    // Reads every .glb of `folder` (a missing folder holds none). Throws LoadError.
    explicit ModelCatalogue(const std::filesystem::path& folder);

    const Model* find(std::string_view name) const;
    // As find, with `why` filled when there is none.
    const Model* find(std::string_view name, std::string& why) const;
    const std::vector<std::unique_ptr<Model>>& all() const { return models_; }
    // A model's clip as clip animation plays it ("soldier/Walk/loop", see findModelClip), made
    // once and kept with the models; any thread may ask.
    std::shared_ptr<const AnimationClip> clip(std::string_view name, std::string& why) const;

private:
    std::filesystem::path folder_;
    std::vector<std::unique_ptr<Model>> models_;  // by name
    mutable std::mutex clipsMutex_;
    mutable std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips_;
};

// A model material's picture, decoded on first use (any thread); an empty picture when its
// bytes do not decode, with a log line.
const MaterialImage& decodedImage(const MaterialImage& image);

// The model of that name in the running engine's content folder, or null.
const Model* findModel(std::string_view name);

// A model's clip as clip animation plays it: "soldier/walk" is the clip "walk" of the model
// "soldier" (wrapping once), "soldier/walk/loop" the same clip looping; its tracks move the
// node objects a ModelRig makes, by their paths from the rig. Made once per name and shared;
// any thread may ask. Null, with `why` filled, when the model or the clip is not there.
std::shared_ptr<const AnimationClip> findModelClip(const std::filesystem::path& contentDir, std::string_view name, std::string& why);

// The name of a model in the content's models/ folder, as component fields hold it.
struct ModelName {
    std::string name;

    ModelName() = default;
    ModelName(std::string n) : name(std::move(n)) {}  // NOLINT: names are written as strings
    ModelName(const char* n) : name(n) {}             // NOLINT
    bool empty() const { return name.empty(); }
};

template <> struct FieldCodec<ModelName> {
    static std::string expected() { return "the name of a model in content/models/"; }
    static bool check(const nlohmann::json& v, FieldContext& ctx, std::string& why);
    static void apply(ModelName& f, const nlohmann::json& v, FieldContext&) { f.name = v.get<std::string>(); }
};

}  // namespace rl

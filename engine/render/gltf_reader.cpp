// The one place that speaks assimp: a glTF binary in, a Model in the game's terms out.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <functional>
#include <map>

#include <fmt/format.h>

#include "engine/base/errors.h"
#include "engine/base/log.h"
#include "engine/render/model.h"

namespace rl {

namespace {

// glTF is right-handed, the game left-handed, both with y up and the front along +z: a mirror
// in x takes one to the other.
Vec3 mirrored(const aiVector3D& v) { return {-v.x, v.y, v.z}; }
// A mirror in x keeps turns about x and reverses turns about y and z, so only those two components
// change sign. A quarter turn about y, (w 0.707, y 0.707), becomes (w 0.707, y -0.707).
Quat mirrored(const aiQuaternion& q) { return Quat(q.w, q.x, -q.y, -q.z); }
Mat4 mirrored(const aiMatrix4x4& m) {
    // assimp's matrices are row-major with the translation in the fourth column.
    Mat4 g;
    // glm indexes by column first, so the indices swap: the x translation at m[0][3] lands in
    // g[3][0].
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) g[col][row] = m[row][col];
    // The mirror is its own inverse, so s * g * s is the same transform expressed in mirrored
    // coordinates. A translation of (2, 3, 4) becomes (-2, 3, 4), while a pure scale comes out
    // unchanged.
    const Mat4 s = glm::scale(Mat4(1.0f), Vec3(-1, 1, 1));
    return s * g * s;
}

// Applied right to left: a point is scaled, then rotated, then moved.
Mat4 compose(Vec3 position, Quat rotation, Vec3 scale) {
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.0f), scale);
}

std::string str(const aiString& s) { return std::string(s.C_Str(), s.length); }

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& why) {
    throw LoadError(fmt::format("{}: {}", file.string(), why));
}

// Materials of one model that wear the same picture share it (one decode, one copy in memory).
using ImageCache = std::map<std::string, std::shared_ptr<const MaterialImage>>;

// Returns null for a material with neither a base colour nor a diffuse texture, and throws
// LoadError for a texture that isn't embedded or has an unreadable header. Images enter the cache
// only once filled in, keyed by the texture's path in the scene.
std::shared_ptr<const MaterialImage> readImage(const aiScene& scene, const aiMaterial& material, const std::filesystem::path& file,
                                               ImageCache& cache) {
    aiString path;
    if (material.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != aiReturn_SUCCESS &&
        material.GetTexture(aiTextureType_DIFFUSE, 0, &path) != aiReturn_SUCCESS)
        return nullptr;
    if (auto known = cache.find(str(path)); known != cache.end()) return known->second;
    const aiTexture* texture = scene.GetEmbeddedTexture(path.C_Str());
    if (!texture) fail(file, fmt::format("the texture \"{}\" is not inside the file (export it packed)", str(path)));
    auto image = std::make_shared<MaterialImage>();
    // In assimp a height of 0 marks a compressed texture, and mWidth is then its size in bytes,
    // not pixels.
    if (texture->mHeight == 0) {
        // Compressed (PNG or JPEG) bytes: decoded when something first draws them.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(texture->pcData);
        image->encoded.assign(bytes, bytes + texture->mWidth);
        int w = 0, h = 0, channels = 0;
        // Reads just the header: the size is known without decoding, and bytes stb doesn't
        // recognise fail here at load time instead of at the first draw.
        if (!stbi_info_from_memory(bytes, static_cast<int>(texture->mWidth), &w, &h, &channels))
            fail(file, fmt::format("the texture \"{}\" is not a picture ({})", str(path), stbi_failure_reason()));
        image->width = w;
        image->height = h;
    } else {
        image->width = static_cast<int>(texture->mWidth);
        image->height = static_cast<int>(texture->mHeight);
        // The cast comes first so that the product is computed in size_t rather than int.
        image->rgba.reserve(static_cast<std::size_t>(image->width) * image->height * 4);
        for (unsigned i = 0; i < texture->mWidth * texture->mHeight; ++i) {
            const aiTexel& t = texture->pcData[i];
            // Picked out by name because aiTexel lays its bytes out as b, g, r, a, while the image
            // holds r, g, b, a.
            image->rgba.insert(image->rgba.end(), {t.r, t.g, t.b, t.a});
        }
    }
    cache.emplace(str(path), image);
    return image;
}

MaterialInfo readMaterial(const aiScene& scene, const aiMaterial& m, const std::string& model, const std::filesystem::path& file,
                          ImageCache& images) {
    MaterialInfo info;
    aiString name;
    m.Get(AI_MATKEY_NAME, name);
    info.name = model + "/" + str(name);
    aiColor4D base(1, 1, 1, 1);
    // A failed Get leaves its output alone, so a material with neither colour stays white.
    if (m.Get(AI_MATKEY_BASE_COLOR, base) != aiReturn_SUCCESS) m.Get(AI_MATKEY_COLOR_DIFFUSE, base);
    info.colour = {base.r, base.g, base.b};
    // These stand when the file gives no factors, and make the shininess 0. Roughness 0.25 with
    // metalness 0.5 gives 0.75 * (16 + 24) = 30.
    float roughness = 1, metalness = 0;
    m.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
    m.Get(AI_MATKEY_METALLIC_FACTOR, metalness);
    // The renderer's highlight: sharper the smoother the surface, brighter on metal.
    info.shininess = std::clamp(1 - roughness, 0.0f, 1.0f) * (16 + 48 * std::clamp(metalness, 0.0f, 1.0f));
    info.image = readImage(scene, m, file, images);
    return info;
}

}  // namespace

// Decodes in place on the first call and returns the same object each time. call_once makes
// concurrent callers wait for the one decode, and a failed decode returns normally from the
// lambda, so it counts as done and is not tried again.
const MaterialImage& decodedImage(const MaterialImage& image) {
    std::call_once(image.decodedOnce, [&image] {
        // Nothing to decode: texels that came uncompressed were already copied into rgba by
        // readImage.
        if (image.encoded.empty()) return;
        // Writing through the cast is allowed because readImage creates the object as non-const;
        // only the shared pointers to it are const.
        auto& out = const_cast<MaterialImage&>(image);
        int w = 0, h = 0, channels = 0;
        // The final 4 makes stb deliver RGBA whatever the picture holds; `channels` receives the
        // file's own count. This matches the four bytes per pixel copied below.
        stbi_uc* pixels = stbi_load_from_memory(image.encoded.data(), static_cast<int>(image.encoded.size()), &w, &h, &channels, 4);
        if (!pixels) {
            Log::warn("a model's texture does not decode ({}): drawn plain", stbi_failure_reason());
            // A zero size, with rgba left empty, is what marks a picture that could not be
            // decoded.
            out.width = out.height = 0;
            return;
        }
        out.width = w;
        out.height = h;
        out.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(pixels);
        out.encoded.clear();
        // clear() keeps the capacity; this asks for the compressed copy's memory back now that the
        // pixels replace it.
        out.encoded.shrink_to_fit();
    });
    return image;
}

// Reads materials, then nodes, then meshes, then clips. Nodes must precede the other two, since
// bones and animation channels are resolved through nodeOf. The importer owns the scene and frees
// it on return, so everything the Model keeps is copied out.
Model readModel(const std::filesystem::path& file) {
    Assimp::Importer importer;
    // glTF's texture rows run top-down, as the game's pictures do: FlipUVs keeps them so. The
    // exporter writes indexed, valid meshes already: joining vertices or validating again would
    // only cost load time.
    const aiScene* scene = importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_LimitBoneWeights | aiProcess_FlipUVs);
    if (!scene || !scene->mRootNode) fail(file, std::string("cannot be read: ") + importer.GetErrorString());
    if (scene->mNumMeshes == 0) fail(file, "holds no mesh");

    Model model;
    model.name = file.stem().string();
    ImageCache images;
    // Pushed in assimp's order, so a mesh's mMaterialIndex can serve unchanged as an index into
    // model.materials.
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
        model.materials.push_back(readMaterial(*scene, *scene->mMaterials[i], model.name, file, images));

    // Nodes, parents first.
    std::map<std::string, int> nodeOf;
    std::vector<std::pair<const aiNode*, int>> meshNodes;
    // Appends a node before descending to its children, so a parent's index is always lower than
    // its child's and its rest matrix is ready when the child multiplies by it. The root has
    // parent -1.
    const std::function<void(const aiNode&, int)> addNode = [&](const aiNode& n, int parent) {
        ModelNode node;
        node.name = str(n.mName);
        node.parent = parent;
        aiVector3D scaling, position;
        aiQuaternion rotation;
        n.mTransformation.Decompose(scaling, rotation, position);
        node.position = mirrored(position);
        node.rotation = mirrored(rotation);
        // Scale is copied as it is: mirroring in x on both sides cancels out for a scale along the
        // axes.
        node.scale = {scaling.x, scaling.y, scaling.z};
        const Mat4 local = compose(node.position, node.rotation, node.scale);
        // Accumulated from the root, so `rest` takes the node's space to model space.
        node.rest = parent >= 0 ? model.nodes[static_cast<std::size_t>(parent)].rest * local : local;
        const int index = static_cast<int>(model.nodes.size());
        // Must come before the move below empties the name. emplace keeps the first entry, so of
        // several nodes with one name, lookups find the earliest.
        nodeOf.emplace(node.name, index);
        model.nodes.push_back(std::move(node));
        if (n.mNumMeshes > 0) meshNodes.emplace_back(&n, index);
        for (unsigned c = 0; c < n.mNumChildren; ++c) addNode(*n.mChildren[c], index);
    };
    addNode(*scene->mRootNode, -1);

    // Bone name to index in model.bones, shared by all meshes: a bone met again in another mesh
    // reuses its index, and kMaxBones limits the whole model.
    std::map<std::string, int> boneOf;
    for (const auto& [node, nodeIndex] : meshNodes) {
        // One ModelMesh is made per use, so a mesh referenced by two nodes appears twice, each
        // with its own node index.
        for (unsigned k = 0; k < node->mNumMeshes; ++k) {
            const aiMesh& m = *scene->mMeshes[node->mMeshes[k]];
            if (!m.HasNormals()) fail(file, fmt::format("mesh \"{}\" has no normals", str(m.mName)));
            ModelMesh mesh;
            mesh.name = str(m.mName);
            mesh.node = nodeIndex;
            mesh.material = static_cast<int>(m.mMaterialIndex);
            mesh.mesh.name = model.name + "/" + mesh.name + "/" + std::to_string(mesh.material);
            mesh.mesh.vertices.reserve(m.mNumVertices);
            for (unsigned v = 0; v < m.mNumVertices; ++v) {
                const Vec2 uv = m.HasTextureCoords(0) ? Vec2(m.mTextureCoords[0][v].x, m.mTextureCoords[0][v].y) : Vec2(0.0f);
                mesh.mesh.vertices.push_back({mirrored(m.mVertices[v]), mirrored(m.mNormals[v]), uv});
            }
            for (unsigned f = 0; f < m.mNumFaces; ++f) {
                const aiFace& face = m.mFaces[f];
                // Triangulation splits larger polygons but leaves points and lines with one or two
                // indices.
                if (face.mNumIndices != 3) continue;  // points and lines: nothing to draw
                // The mirror turns the winding round: swapped back so faces keep facing out.
                mesh.mesh.indices.insert(mesh.mesh.indices.end(), {face.mIndices[0], face.mIndices[2], face.mIndices[1]});
            }
            if (m.HasBones()) {
                std::vector<Vec4>& joints = mesh.mesh.joints;
                std::vector<Vec4>& weights = mesh.mesh.weights;
                joints.assign(m.mNumVertices, Vec4(0.0f));
                weights.assign(m.mNumVertices, Vec4(0.0f));
                // How many of its four joint slots each vertex has filled so far. assimp lists
                // weights by bone, so a vertex's influences arrive scattered over the loop below.
                std::vector<int> used(m.mNumVertices, 0);
                for (unsigned b = 0; b < m.mNumBones; ++b) {
                    const aiBone& bone = *m.mBones[b];
                    const std::string boneName = str(bone.mName);
                    // The size is the index a new bone will get; if the name is already known,
                    // try_emplace ignores it and `it` holds the earlier index.
                    auto [it, fresh] = boneOf.try_emplace(boneName, static_cast<int>(model.bones.size()));
                    if (fresh) {
                        const auto boneNode = nodeOf.find(boneName);
                        if (boneNode == nodeOf.end()) fail(file, fmt::format("bone \"{}\" has no node", boneName));
                        // The offset matrix takes mesh space to bone space in the bind pose, and
                        // is mirrored to match the mirrored vertices and nodes.
                        model.bones.push_back({boneNode->second, mirrored(bone.mOffsetMatrix)});
                        if (std::ssize(model.bones) > kMaxBones)
                            fail(file, fmt::format("more than {} bones: the renderer skins at most that many", kMaxBones));
                    }
                    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
                        const aiVertexWeight& weight = bone.mWeights[w];
                        int& slot = used[weight.mVertexId];
                        // Vertices hold at most four influences; further ones are dropped and the
                        // normalising below makes up for their share.
                        if (slot >= 4) continue;
                        joints[weight.mVertexId][slot] = static_cast<float>(it->second);
                        weights[weight.mVertexId][slot] = weight.mWeight;
                        ++slot;
                    }
                }
                // Weights that add up to one, so no vertex shrinks towards the origin.
                for (Vec4& w : weights) {
                    // Weights 0.5 and 0.25 sum to 0.75 and become about 0.667 and 0.333. A vertex
                    // without weights would divide by zero, so it gets full weight on joint 0
                    // instead.
                    const float sum = w.x + w.y + w.z + w.w;
                    w = sum > 0 ? w / sum : Vec4(1, 0, 0, 0);
                }
            }
            model.meshes.push_back(std::move(mesh));
        }
    }

    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& anim = *scene->mAnimations[a];
        // assimp leaves the rate at 0 when it is unspecified; 1000 then reads key times as
        // milliseconds. A duration of 2500 becomes 2.5 seconds.
        const double ticks = anim.mTicksPerSecond > 0 ? anim.mTicksPerSecond : 1000.0;
        ModelClip clip;
        clip.name = str(anim.mName);
        clip.length = static_cast<float>(anim.mDuration / ticks);
        for (unsigned c = 0; c < anim.mNumChannels; ++c) {
            const aiNodeAnim& ch = *anim.mChannels[c];
            const auto node = nodeOf.find(str(ch.mNodeName));
            if (node == nodeOf.end()) continue;  // keys for a node the file does not hold
            ModelChannel channel;
            channel.node = node->second;
            // Position, rotation and scale keep separate time lists, as their key counts may
            // differ. Values are converted just as for the nodes, so an animated pose and a rest
            // pose share the same space.
            for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) {
                channel.positionTimes.push_back(static_cast<float>(ch.mPositionKeys[k].mTime / ticks));
                channel.positions.push_back(mirrored(ch.mPositionKeys[k].mValue));
            }
            for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) {
                channel.rotationTimes.push_back(static_cast<float>(ch.mRotationKeys[k].mTime / ticks));
                channel.rotations.push_back(mirrored(ch.mRotationKeys[k].mValue));
            }
            for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) {
                const aiVector3D& s = ch.mScalingKeys[k].mValue;
                channel.scaleTimes.push_back(static_cast<float>(ch.mScalingKeys[k].mTime / ticks));
                channel.scales.push_back({s.x, s.y, s.z});
            }
            clip.channels.push_back(std::move(channel));
        }
        model.clips.push_back(std::move(clip));
    }
    return model;
}

}  // namespace rl

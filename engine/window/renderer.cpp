/*
 * Draws a scene into the window with OpenGL and can hand the finished picture back as pixels or
 * write it as a PNG. Each frame is first planned by planFrame into camera passes of batches; the
 * code here then carries out that plan: a depth pass from the sun, then for each camera pass a
 * clear, the sky if asked for, the opaque batches and the blended ones. Meshes and textures go to
 * the GPU on first use and are cached by address. The passes share GL state, so the order of calls
 * matters, and readPixels has to come after a draw and before the buffers are swapped.
 */
#include "engine/window/renderer.h"

#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "engine/base/log.h"
#include "engine/interface/screen.h"
#include "engine/render/model.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"
#include "engine/window/gl_shaders.h"
#include "engine/window/textures.h"
#include "engine/window/window.h"

namespace rl {

namespace {

// NOTE: the lit shader's point-light arrays are sized by hand.
static_assert(kMaxPointLights == 16, "resize uPointPosition, uPointColour and uPointRange in gl_shaders.cpp");

// The GL names for one uploaded mesh. It is a plain value that frees nothing itself: release() has
// to be called before an entry is dropped or overwritten.
struct GpuMesh {
    GLuint vao = 0, vertices = 0, indices = 0;
    GLuint skin = 0;  // a skinned mesh's bones and weights
    GLsizei indexCount = 0;
    // Kept only for gpuMesh to compare with the mesh now at the same address; drawing goes by
    // indexCount.
    std::size_t vertexCount = 0;
    bool primitive = false;  // made once at start; the others belong to a scene
};

// Filled by position in Impl's constructor, so the order here and the order of the lookups there
// must change together. A name the shader does not use gives -1, and GL ignores writes to that.
struct Uniforms {
    GLint viewProjection, texture, tile, opacity, shininess, unlit, additive, eye, sunDirection, sunColour, skyAmbient,
        groundAmbient, fogColour, fogDensity, pointCount, pointPosition, pointColour, pointRange;
};

}  // namespace

// Unset, empty and "0" all leave the colliders undrawn; other text turns them on, so "1" does, and
// so does "false".
RendererOptions RendererOptions::fromEnvironment() {
    RendererOptions options;
    const char* colliders = std::getenv("RIDGELINE_DRAW_COLLIDERS");
    // The null test must come first: getenv answers null for an unset variable, and neither the
    // dereference nor the string_view may see that.
    options.drawColliders = colliders && *colliders && std::string_view(colliders) != "0";
    return options;
}

// Holds the GL objects and the caches behind Renderer. The window is kept by reference and must
// outlive it, and its GL context must be current whenever a method here runs, the destructor
// included.
struct Renderer::Impl {
    Window& window;
    RendererOptions options;
    RenderStats stats;
    // One instance buffer serves all the meshes: each vertex array points at it, and its contents
    // are replaced for every batch.
    GLuint lit = 0, sky = 0, skyVao = 0, instanceBuffer = 0;
    Uniforms u{};
    GLint skyInverse = -1, skyZenith = -1, skyHorizon = -1, skyBelow = -1, skySunDirection = -1, skySunColour = -1;
    // Keyed by address, which a later mesh may come to reuse; gpuMesh guards against that by
    // comparing sizes.
    std::map<const MeshData*, GpuMesh> meshes;
    // The sun's shadow map, over a square around where the view camera looks.
    static constexpr int kShadowSize = 2048;
    // The square is 90 m across, so with 2048 texels a side each texel covers about 4.4 cm. A
    // longer reach makes shadows coarser unless the map grows too.
    static constexpr float kShadowReach = 45;  // half the square's side, in metres
    // An shadowFbo of 0 after construction means that there are no shadows: drawShadows returns at
    // once, and shadowsDrawn stays false.
    GLuint shadowProgram = 0, shadowFbo = 0, shadowDepth = 0;
    GLint shadowViewProjection = -1, uShadowMap = -1, uShadowMatrix = -1, uShadows = -1;
    // Skinning, in both programs: whether the batch is skinned, and its palette.
    GLint litSkinned = -1, litBones = -1, shadowSkinned = -1, shadowBones = -1;
    // World space to the sun's clip space. drawShadows writes it and setPassUniforms passes it to
    // the lit shader, so both use the same matrix within a frame.
    Mat4 shadowMatrix{1.0f};
    bool shadowsDrawn = false;
    // The serial of the scene that the run-time meshes were uploaded for; draw() drops them when
    // it changes.
    std::uint64_t lastScene = 0;
    std::map<const MaterialInfo*, GLuint> textures;
    std::vector<DrawInstance> scratch;

    // The order matters in one place: instanceBuffer must exist before the primitives are uploaded
    // at the end, since upload() records it in each mesh's vertex array.
    Impl(Window& w, const RendererOptions& o) : window(w), options(o) {
        lit = gl::buildProgram(gl::kLitVertex, gl::kLitFragment, "lit");
        sky = gl::buildProgram(gl::kSkyVertex, gl::kSkyFragment, "sky");
        const auto at = [this](const char* name) { return glGetUniformLocation(lit, name); };
        // Same order as the fields of Uniforms: these are matched by position, and as all are
        // GLint a swap would still compile.
        u = {at("uViewProjection"), at("uTexture"),       at("uTile"),          at("uOpacity"),      at("uShininess"),
             at("uUnlit"),          at("uAdditive"),      at("uEye"),           at("uSunDirection"), at("uSunColour"),
             at("uSkyAmbient"),     at("uGroundAmbient"), at("uFogColour"),     at("uFogDensity"),   at("uPointCount"),
             at("uPointPosition"),  at("uPointColour"),   at("uPointRange")};
        skyInverse = glGetUniformLocation(sky, "uInverseViewProjection");
        skyZenith = glGetUniformLocation(sky, "uZenith");
        skyHorizon = glGetUniformLocation(sky, "uHorizon");
        skyBelow = glGetUniformLocation(sky, "uBelow");
        skySunDirection = glGetUniformLocation(sky, "uSunDirection");
        skySunColour = glGetUniformLocation(sky, "uSunColour");
        // It stays without attributes; core GL still wants a vertex array bound for the sky's
        // draw.
        glGenVertexArrays(1, &skyVao);
        glGenBuffers(1, &instanceBuffer);
        shadowProgram = gl::buildProgram(gl::kShadowVertex, gl::kShadowFragment, "shadow");
        shadowViewProjection = glGetUniformLocation(shadowProgram, "uViewProjection");
        uShadowMap = glGetUniformLocation(lit, "uShadowMap");
        uShadowMatrix = glGetUniformLocation(lit, "uShadowMatrix");
        uShadows = glGetUniformLocation(lit, "uShadows");
        litSkinned = glGetUniformLocation(lit, "uSkinned");
        litBones = glGetUniformLocation(lit, "uBones");
        shadowSkinned = glGetUniformLocation(shadowProgram, "uSkinned");
        shadowBones = glGetUniformLocation(shadowProgram, "uBones");
        glGenTextures(1, &shadowDepth);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        // Null data reserves the storage only; drawShadows clears it before drawing into it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Compared in the sampler, filtered: each lookup is already a 2 × 2 soft test.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A lookup passes, meaning lit, where the tested depth is no farther from the sun than the
        // stored one.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
        // The framebuffer has depth and no colour, so drawing to and reading from colour are both
        // switched off; some drivers call it incomplete otherwise.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::warn("renderer: no shadow map on this driver");
            glDeleteFramebuffers(1, &shadowFbo);
            // The zero is what drawShadows and the destructor test.
            shadowFbo = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (const std::string& name : primitiveMeshNames()) {
            upload(*findPrimitiveMesh(name));
            // Marked so that they survive a change of scene and skip the size check in gpuMesh.
            // This relies on findPrimitiveMesh giving the same address for a name each time; at()
            // would throw otherwise.
            meshes.at(findPrimitiveMesh(name)).primitive = true;
        }
    }

    ~Impl() {
        for (auto& [mesh, gpu] : meshes) {
            glDeleteVertexArrays(1, &gpu.vao);
            glDeleteBuffers(1, &gpu.vertices);
            glDeleteBuffers(1, &gpu.indices);
        }
        for (auto& [material, texture] : textures) glDeleteTextures(1, &texture);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowDepth);
        glDeleteProgram(shadowProgram);
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteProgram(lit);
        glDeleteProgram(sky);
    }

    // Copies the mesh into GL buffers and records their layout in a vertex array, so that drawing
    // needs only that array bound. The entry for this address is overwritten without freeing what
    // it held: the caller releases the old one first.
    void upload(const MeshData& mesh) {
        GpuMesh gpu;
        gpu.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glGenVertexArrays(1, &gpu.vao);
        // From here to the unbinding at the end, the attribute pointers and the index buffer are
        // recorded in this vertex array.
        glBindVertexArray(gpu.vao);
        glGenBuffers(1, &gpu.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)), mesh.vertices.data(),
                     GL_STATIC_DRAW);
        // With a buffer bound, GL takes this pointer argument as a byte offset into the buffer.
        const auto field = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
        glEnableVertexAttribArray(gl::kPosition);
        glVertexAttribPointer(gl::kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), field(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(gl::kNormal);
        glVertexAttribPointer(gl::kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), field(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(gl::kUv);
        glVertexAttribPointer(gl::kUv, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), field(offsetof(MeshVertex, uv)));
        // Per instance: the model matrix as four columns, then the colour.
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // A matrix attribute takes four locations in a row, one per column: column 2 goes to
        // kModel + 2 and starts two Vec4s, 32 bytes, into the model.
        for (GLuint column = 0; column < 4; ++column) {
            glEnableVertexAttribArray(gl::kModel + column);
            glVertexAttribPointer(gl::kModel + column, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                                  field(offsetof(DrawInstance, model) + column * sizeof(Vec4)));
            // A divisor of 1 moves on once per instance instead of once per vertex, so all the
            // vertices of a copy share its matrix.
            glVertexAttribDivisor(gl::kModel + column, 1);
        }
        glEnableVertexAttribArray(gl::kColour);
        glVertexAttribPointer(gl::kColour, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance), field(offsetof(DrawInstance, colour)));
        glVertexAttribDivisor(gl::kColour, 1);
        if (mesh.skinned()) {
            // Bones then weights, four floats each per vertex.
            std::vector<Vec4> skin;
            skin.reserve(mesh.joints.size() * 2);
            // Interleaved, so vertex v has its bones at byte 32v and its weights at 32v + 16.
            // There must be a weight entry for each joint entry.
            for (std::size_t v = 0; v < mesh.joints.size(); ++v) {
                skin.push_back(mesh.joints[v]);
                skin.push_back(mesh.weights[v]);
            }
            glGenBuffers(1, &gpu.skin);
            glBindBuffer(GL_ARRAY_BUFFER, gpu.skin);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(Vec4)), skin.data(), GL_STATIC_DRAW);
            glEnableVertexAttribArray(gl::kJoints);
            glVertexAttribPointer(gl::kJoints, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec4), field(0));
            glEnableVertexAttribArray(gl::kWeights);
            glVertexAttribPointer(gl::kWeights, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(Vec4), field(sizeof(Vec4)));
        }
        glGenBuffers(1, &gpu.indices);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        // The array is unbound while the index buffer is still bound: that binding belongs to the
        // array, and clearing it first would leave the mesh without indices.
        glBindVertexArray(0);
        gpu.vertexCount = mesh.vertices.size();
        meshes[&mesh] = gpu;
    }

    // Each material's texture is painted when something first draws with it.
    GLuint textureOf(const MaterialInfo& material) {
        // The texture is keyed by the material's address and painted once, so a later change to
        // that material's look does not show here.
        auto it = textures.find(&material);
        if (it == textures.end()) it = textures.emplace(&material, upload(material)).first;
        return it->second;
    }

    GLuint upload(const MaterialInfo& material) {
        const TexturePixels pixels = paintTexture(material);
        // Marks and particles are painted once over their mesh: their transparent rim must not
        // wrap round into the opposite edge.
        // A model's picture repeats as glTF samplers do by default: its UVs may run past 0..1.
        return gl::uploadTexture(pixels.size, pixels.rgba.data(), material.tile > 0 || material.image != nullptr);
    }

    // One triangle covers the screen, and the inverse matrix lets the shader turn a screen
    // position back into a direction. Depth testing and depth writing are left off, so the caller
    // must turn them on again before drawing the scene.
    void drawSky(const CameraPass& pass, const Sun& sun, const SkyLook& look) {
        // The sky turns with the camera but never moves with it.
        Mat4 rotationOnly = pass.view;
        // Column 3 holds the view's translation; resetting it keeps only the turn.
        rotationOnly[3] = Vec4(0, 0, 0, 1);
        const Mat4 inverse = glm::inverse(pass.projection * rotationOnly);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glUseProgram(sky);
        glUniformMatrix4fv(skyInverse, 1, GL_FALSE, &inverse[0][0]);
        glUniform3fv(skyZenith, 1, &look.zenith[0]);
        glUniform3fv(skyHorizon, 1, &look.horizon[0]);
        glUniform3fv(skyBelow, 1, &look.belowHorizon[0]);
        glUniform3fv(skySunDirection, 1, &sun.direction[0]);
        glUniform3fv(skySunColour, 1, &sun.colour[0]);
        glBindVertexArray(skyVao);
        // No buffer feeds these three vertices, so the shader has to place them from their index.
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats.drawCalls += 1;
        stats.triangles += 1;
    }

    // Sets what stays the same for a whole pass and leaves the lit program in use, which drawBatch
    // and setSkin depend on when they write their own uniforms.
    void setPassUniforms(const CameraPass& pass, const Sun& sun, const SkyLook& look) {
        glUseProgram(lit);
        const Mat4 viewProjection = pass.projection * pass.view;
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        // Texture unit 0 is the material's picture and unit 1 the shadow map, for the whole pass.
        glUniform1i(u.texture, 0);
        glUniform3fv(u.eye, 1, &pass.eye[0]);
        glUniform3fv(u.sunDirection, 1, &sun.direction[0]);
        glUniform3fv(u.sunColour, 1, &sun.colour[0]);
        glUniform3fv(u.skyAmbient, 1, &look.skyAmbient[0]);
        glUniform3fv(u.groundAmbient, 1, &look.groundAmbient[0]);
        glUniform3fv(u.fogColour, 1, &look.fogColour[0]);
        // The weapon rig is right in front of the eye: no fog on it.
        glUniform1f(u.fogDensity, pass.overlay ? 0.0f : look.fogDensity);
        // Zero-filled, since the full arrays are sent whatever the count; slots past it hold no
        // leftovers from an earlier pass.
        Vec3 positions[kMaxPointLights]{}, colours[kMaxPointLights]{};
        float ranges[kMaxPointLights]{};
        const int count = static_cast<int>(pass.pointLights.size());
        for (int i = 0; i < count; ++i) {
            positions[i] = pass.pointLights[i].position;
            colours[i] = pass.pointLights[i].colour;
            ranges[i] = pass.pointLights[i].range;
        }
        // Overlay passes are never shadowed, and neither is any pass of a frame whose shadow map
        // was not drawn.
        glUniform1i(uShadows, shadowsDrawn && !pass.overlay ? 1 : 0);
        glUniformMatrix4fv(uShadowMatrix, 1, GL_FALSE, &shadowMatrix[0][0]);
        glUniform1i(uShadowMap, 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        // Back to unit 0, so that a texture bound or uploaded next does not displace the shadow
        // map.
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(u.pointCount, count);
        glUniform3fv(u.pointPosition, kMaxPointLights, &positions[0][0]);
        glUniform3fv(u.pointColour, kMaxPointLights, &colours[0][0]);
        glUniform1fv(u.pointRange, kMaxPointLights, ranges);
    }

    // The locations must belong to the program now in use. The flag is written for every batch
    // because uniforms keep their values: a plain mesh after a skinned one would otherwise still
    // be bent by the old palette.
    void setSkin(GLint skinned, GLint bones, const DrawBatch& batch) {
        const bool skin = batch.bones && !batch.bones->empty() && batch.mesh->skinned();
        glUniform1i(skinned, skin ? 1 : 0);
        // At most kMaxBones matrices are sent, the size of the palette; further ones are left out.
        if (skin)
            glUniformMatrix4fv(bones, static_cast<GLsizei>(std::min<std::size_t>(batch.bones->size(), kMaxBones)), GL_FALSE,
                               &(*batch.bones)[0][0][0]);
    }

    // Draws all the batch's copies in one call. Blending, culling and depth state are the caller's
    // to set, which is how the opaque and blended batches can share this.
    void drawBatch(const DrawBatch& batch) {
        const MaterialInfo& m = *batch.material;
        glUniform1f(u.tile, m.tile);
        glUniform1f(u.opacity, m.opacity);
        glUniform1f(u.shininess, m.shininess);
        glUniform1i(u.unlit, m.unlit ? 1 : 0);
        glUniform1i(u.additive, m.blend == BlendMode::Additive ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textureOf(*batch.material));
        // Looked up before the vertex array is bound, since a first upload ends by unbinding it.
        const GpuMesh& mesh = gpuMesh(*batch.mesh);
        setSkin(litSkinned, litBones, batch);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // Orphaned each time, so the driver need not wait for the previous batch.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.instances.size() * sizeof(DrawInstance)),
                     batch.instances.data(), GL_STREAM_DRAW);
        const auto count = static_cast<GLsizei>(batch.instances.size());
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, count);
        stats.drawCalls += 1;
        // A cube of 36 indices drawn 5 times adds 36 / 3 * 5 = 60 triangles.
        stats.triangles += mesh.indexCount / 3 * count;
    }

    // A mesh made at run time (merged scenery) is uploaded the first time it is drawn; one
    // that has gone, its memory reused, shows by its different size and is uploaded again.
    const GpuMesh& gpuMesh(const MeshData& mesh) {
        // The reference returned stays good while other meshes are added, as a std::map does not
        // move its entries; it ends when the entry is erased.
        auto it = meshes.find(&mesh);
        if (it != meshes.end() && (it->second.primitive || (it->second.vertexCount == mesh.vertices.size() &&
                                                            it->second.indexCount == static_cast<GLsizei>(mesh.indices.size()))))
            return it->second;
        // Frees the GL objects only; upload() then overwrites the entry under the same address.
        if (it != meshes.end()) release(it->second);
        upload(mesh);
        return meshes.at(&mesh);
    }

    // Leaves the entry in the map with dead names, so the caller must erase or replace it at once.
    void release(const GpuMesh& gpu) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vertices);
        glDeleteBuffers(1, &gpu.indices);
        if (gpu.skin) glDeleteBuffers(1, &gpu.skin);
    }

    // Depth from the sun of what the view camera draws opaque; not counted in the frame's
    // draw calls (those are the colour passes, as the headless count has them).
    void drawShadows(const CameraPass& pass, const Sun& sun) {
        shadowsDrawn = false;
        if (!shadowFbo) return;
        // The inverse view's columns are the camera's axes in the world; the third is forward, the
        // world being left-handed.
        const Mat4 toWorld = glm::inverse(pass.view);
        const Vec3 forward = normalizeSafe(Vec3(toWorld[2]));
        // The square is centred up to 27 m ahead (45 * 0.6), as more of what is ahead is seen than
        // what is behind. Only the level part of the view direction counts: looking 60 degrees
        // down halves the shift to 13.5 m, and straight down leaves the centre at the eye.
        const Vec3 centre = pass.eye + Vec3(forward.x, 0, forward.z) * (kShadowReach * 0.6f);
        const Vec3 d = normalizeSafe(sun.direction);
        // Within about 8 degrees of vertical the sun's direction nearly lines up with kUp, and
        // lookAt cannot build its axes from two parallel vectors.
        const Vec3 up = std::fabs(d.y) > 0.99f ? kForward : kUp;
        // The sun's view stands 150 m back from the centre; with the depth range of 1 to 300
        // below, that takes in casters up to 149 m towards the sun and surfaces 150 m beyond.
        const Mat4 view = glm::lookAtLH(centre - d * 150.0f, centre, up);
        const Mat4 projection = glm::orthoLH_NO(-kShadowReach, kShadowReach, -kShadowReach, kShadowReach, 1.0f, 300.0f);
        shadowMatrix = projection * view;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        // glClear obeys the depth mask: with writing off, the old depths would stay.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);  // thin parts (planes, quads) cast too
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the sun, more on slanted faces, so that a
        // lit surface does not shade itself in speckles.
        glPolygonOffset(2, 4);
        glUseProgram(shadowProgram);
        glUniformMatrix4fv(shadowViewProjection, 1, GL_FALSE, &shadowMatrix[0][0]);
        // The blended batches are left out, so marks and particles cast no shadow. A mesh first
        // met here is uploaded now and reused by the colour pass.
        for (const DrawBatch& batch : pass.opaque) {
            const GpuMesh& mesh = gpuMesh(*batch.mesh);
            setSkin(shadowSkinned, shadowBones, batch);
            glBindVertexArray(mesh.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.instances.size() * sizeof(DrawInstance)),
                         batch.instances.data(), GL_STREAM_DRAW);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(batch.instances.size()));
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        // The viewport is still the shadow map's size at this point; draw() sets the window's
        // next.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        shadowsDrawn = true;
    }

    void draw(Scene& scene) {
        // Run-time meshes belong to their scene.
        if (scene.serial() != lastScene) {
            // Primitives stay. The others are released before erase, which would only forget their
            // names, and erase returns the next entry so that the loop can go on.
            for (auto it = meshes.begin(); it != meshes.end();) {
                if (it->second.primitive) {
                    ++it;
                } else {
                    release(it->second);
                    it = meshes.erase(it);
                }
            }
            lastScene = scene.serial();
        }
        // At least 1 each way: a minimised window can report 0, and the aspect below divides by
        // the height.
        const int width = std::max(window.width(), 1), height = std::max(window.height(), 1);
        Screen::width = width;
        Screen::height = height;
        stats = {};
        const FramePlan plan =
            planFrame(scene, {.aspect = static_cast<float>(width) / static_cast<float>(height), .drawColliders = options.drawColliders});

        shadowsDrawn = false;
        // The first pass that is not an overlay decides where the shadow map lies; later ones of
        // that kind in the frame use the same map.
        for (const CameraPass& pass : plan.passes)
            if (!pass.overlay && plan.sky.shadows) {
                drawShadows(pass, plan.sun);
                break;
            }
        glViewport(0, 0, width, height);
        glDepthMask(GL_TRUE);
        glClearColor(plan.sky.horizon.r, plan.sky.horizon.g, plan.sky.horizon.b, 1);
        // Each pass clears for itself, so only a frame with no passes needs this to wipe the
        // previous picture.
        if (plan.passes.empty()) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // NOTE: the world is left-handed, which mirrors the winding seen on screen: faces
        // wound along their outward normal (see primitive_meshes.h) arrive clockwise.
        glFrontFace(GL_CW);
        for (const CameraPass& pass : plan.passes) {
            glDepthMask(GL_TRUE);
            // Depth is cleared for every pass, so a later one, such as the weapon rig, draws over
            // the earlier picture however near that was. Without clearColour that picture stays
            // underneath.
            glClear(pass.clearColour ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
            if (pass.drawSky) drawSky(pass, plan.sun, plan.sky);

            // Set again for each pass, because drawSky and the blended batches of the pass before
            // leave other state behind.
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            setPassUniforms(pass, plan.sun, plan.sky);
            for (const DrawBatch& batch : pass.opaque) drawBatch(batch);

            // Marks and particles: seen from both sides, over the surfaces they lie on, and
            // leaving depth alone so that those behind still show through.
            glDisable(GL_CULL_FACE);
            glDepthMask(GL_FALSE);
            glEnable(GL_BLEND);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Negative, so pulled towards the eye, the opposite of the shadow pass: a mark lying
            // flat on a wall wins the depth test instead of flickering.
            glPolygonOffset(-1, -2);
            for (const DrawBatch& batch : pass.blended) {
                // At alpha 0.25 both add a quarter of the new colour; additive keeps all of what
                // was there, while the other keeps three quarters of it.
                glBlendFunc(GL_SRC_ALPHA, batch.material->blend == BlendMode::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                drawBatch(batch);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        glBindVertexArray(0);
        glUseProgram(0);
        // The plan counts what should be drawn without touching GL, so a difference means that the
        // two have come apart. It is logged once per run, not every frame.
        if (stats.drawCalls != plan.stats.drawCalls || stats.triangles != plan.stats.triangles) {
            static bool warned = false;
            if (!warned)
                Log::warn("renderer: drew {} calls / {} triangles, the plan counted {} / {}", stats.drawCalls, stats.triangles,
                          plan.stats.drawCalls, plan.stats.triangles);
            warned = true;
        }
    }
};

Renderer::Renderer(Window& window, const RendererOptions& options) : impl_(std::make_unique<Impl>(window, options)) {}
// Defined here, where Impl is complete, because the unique_ptr has to delete it.
Renderer::~Renderer() = default;

void Renderer::draw(Scene& scene) { impl_->draw(scene); }
// Refers to the live counters: the next draw resets them, so copy the value to keep it.
const RenderStats& Renderer::stats() const { return impl_->stats; }

// Reads the back buffer, whose contents are undefined after a swap. The result is RGBA, four bytes
// a pixel, top row first, as writePng expects.
std::vector<unsigned char> Renderer::readPixels(int& width, int& height) const {
    width = std::max(impl_->window.width(), 1);
    height = std::max(impl_->window.height(), 1);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> bottomFirst(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    // GL reads from the bottom row up.
    std::vector<unsigned char> topFirst(bottomFirst.size());
    // At a height of 720, row 0 of the result comes from GL's row 719.
    for (int y = 0; y < height; ++y)
        std::memcpy(&topFirst[static_cast<std::size_t>(y) * row], &bottomFirst[static_cast<std::size_t>(height - 1 - y) * row], row);
    return topFirst;
}

// Expects tightly packed RGBA rows. On failure it answers false and gives the reason through
// error, which may be null.
bool writePng(const std::filesystem::path& file, const std::vector<unsigned char>& rgba, int width, int height,
              std::string* error) {
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    // The writer trusts the sizes it is given and would read past a short buffer; 1280 x 720 needs
    // exactly 3,686,400 bytes. Multiplying as size_t keeps large sizes from overflowing an int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return fail("the pixels do not match a " + std::to_string(width) + " x " + std::to_string(height) + " image");
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4))
        return fail("cannot write " + file.string());
    return true;
}

}  // namespace rl

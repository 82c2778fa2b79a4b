/*
 * Turns the settings of cameras, skies and mesh renderers into what the frame planner and game
 * code ask for: a world point under a screen point, the mesh or model to draw, the look of the air
 * and the sun. Plain fields are read at each call, so edits to them show at once. A renderer's
 * model is the exception: its lookup and the visibility of its meshes are cached together, and
 * redone when the model's name changes or while the lookup finds nothing.
 */
#include "engine/render/render.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/interface/screen.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/register.h"

namespace rl {

Camera* Camera::main() {
    if (!Engine::exists()) return nullptr;
    static const Name kMainCamera("MainCamera");
    Camera* found = nullptr;
    // Through the tag index: the game asks every frame.
    activeScene().forEachWithTag(kMainCamera, [&](SceneObject& o) {
        // Returning here only skips this object; the walk goes on, so the first match has to be
        // kept.
        if (found) return;
        for (const auto& c : o.components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->isActiveAndEnabled()) {
                found = camera;
                return;
            }
    });
    return found;
}

// With a 1920 x 1080 screen, a 60 degree view and z = 10, halfHeight is about 5.77 and halfWidth
// 10.26, so pixel (1920, 540) lands 10 units ahead and 10.26 to the right.
Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const float w = static_cast<float>(std::max(Screen::width, 1)), h = static_cast<float>(std::max(Screen::height, 1));
    const float halfHeight = screen.z * std::tan(glm::radians(fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * w / h;
    const SceneObject& o = object();
    return o.position() + o.forward() * screen.z + o.right() * ((2 * screen.x / w - 1) * halfWidth) +
           o.up() * ((2 * screen.y / h - 1) * halfHeight);
}

const MeshData* MeshRenderer::meshData() const {
    if (sharedMesh) return sharedMesh.get();
    return model.empty() ? findPrimitiveMesh(mesh) : nullptr;
}

const Model* MeshRenderer::modelData() const {
    if (model.empty()) return nullptr;
    if (!resolved_ || resolvedName_ != model.name) {
        resolved_ = findModel(model.name);
        resolvedName_ = model.name;
        shown_.clear();
        if (resolved_) {
            for (const ModelMesh& m : resolved_->meshes) {
                bool shown = true;
                // Climbs from the mesh's node to its root (a negative parent ends it), so hiding
                // one node hides its whole subtree.
                for (int n = m.node; n >= 0 && shown; n = resolved_->nodes[static_cast<std::size_t>(n)].parent)
                    shown = std::find(hide.begin(), hide.end(), resolved_->nodes[static_cast<std::size_t>(n)].name) == hide.end();
                shown_.push_back(shown);
            }
        }
    }
    return resolved_;
}

// modelData() has to run first, as it fills shown_.
bool MeshRenderer::drawsModelMesh(std::size_t index) const { return modelData() && index < shown_.size() && shown_[index]; }

SkyLook Sky::look() const {
    const bool horizonFog = fogColor.x < 0 || fogColor.y < 0 || fogColor.z < 0;
    return {zenith, horizon, belowHorizon, skyAmbient, groundAmbient, horizonFog ? horizon : fogColor, std::max(fogDensity, 0.0f),
            shadows};
}

Sun Sky::sun() const {
    // A direction of no length would light nothing from nowhere: keep the default's.
    const Vec3 direction = normalizeSafe(sunDirection);
    return {direction == kZero3 ? defaultSun().direction : direction, sunColor * std::max(sunIntensity, 0.0f)};
}

RL_COMPONENT(Camera, RL_FIELDS(fieldOfView, nearClip, farClip, depth), RL_RANGE(fieldOfView, 1, 179),
             RL_RANGE(nearClip, 0, 100000), RL_RANGE(farClip, 0, 1000000))
RL_COMPONENT(Sky, RL_FIELDS(zenith, horizon, belowHorizon, skyAmbient, groundAmbient, fogColor, fogDensity, sunDirection,
                            sunColor, sunIntensity, shadows))
RL_COMPONENT(Light, RL_FIELDS(color, intensity, range), RL_RANGE(intensity, 0, 10000), RL_RANGE(range, 0, 100000))
RL_COMPONENT(MeshRenderer, RL_FIELDS(mesh, material, color, model, hide))

}  // namespace rl

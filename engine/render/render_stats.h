#pragma once
// What a frame draws and what it costs, worked out without a GPU: the cameras in order, the
// batches each one draws, the lights it sees. The window's renderer draws exactly this plan,
// and headless runs count it, so a report shows the figures the window would.
//
// Which cameras, in which order: every enabled camera on an active object, in increasing
// `depth` (equal depths in creation order). Each is one of two kinds:
//   - An overlay camera has depth > 0 and rides an object that itself carries a live camera of
//     lower depth (the weapon camera on "Player/Camera"). It draws only the objects under its
//     parent object (the guns), with its own field of view, over what is already there.
//   - Any other camera is a view camera (the world camera, the bullet camera). It draws the sky
//     and every object except those under a live overlay camera's parent, so that the guns are
//     not drawn twice.
// The first camera drawn clears colour and depth; each later one clears depth only.
//
// What is drawn: every live MeshRenderer on an active object whose mesh is set (an unknown
// mesh name draws a "cube" and an unknown material "default", with one warning per name). Opaque
// renderers of one mesh and material make one instanced draw per camera; blended ones (a
// material whose blend is not opaque, engine/content/materials.h) follow, farthest first (the
// particles of a ParticleBurst as one group by the burst's distance, farthest first within it),
// one draw each except that neighbours in that order of one mesh and material share one
// instanced draw. A view camera's sky is one more draw of one triangle.
//
// The light: the sun is the first directional light, else the first active Sky's sun, else
// defaultSun(); the sky, ambient and fog are the first active Sky's, else SkyLook's defaults.
// Each camera sees at most kMaxPointLights point lights, the nearest to it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/content/materials.h"

namespace rl {

class Camera;
class Light;
class Scene;
class SceneObject;
struct MeshData;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
};

// ---------------------------------------------------------------------------------------------
// Cameras: the one place where world space meets the GPU's clip space.

// World to the camera's eye space: the camera's world pose without its scale, inverted.
Mat4 viewMatrix(const SceneObject& camera);
// Perspective from the vertical field of view (degrees), near and far clip and `aspect`
// (width / height). Left-handed like the world: +Z in front of the camera, clip depth from -1
// at the near plane to 1 at the far one.
Mat4 projectionMatrix(const Camera& camera, float aspect);

// ---------------------------------------------------------------------------------------------
// The frame plan.

struct FrameOptions {
    float aspect = 16.0f / 9.0f;
    // Objects with a box, sphere or capsule collider (not a trigger) and no mesh renderer are
    // drawn as their shape in the collider material: for looking at scenes that have no meshes.
    bool drawColliders = false;
};

struct DrawInstance {
    Mat4 model;
    Vec4 colour;
};

struct DrawBatch {
    const MeshData* mesh;
    const MaterialInfo* material;
    std::vector<DrawInstance> instances;
    float distance = 0;  // blended: from the camera, for the back-to-front order
    // A skinned mesh: its rig's bone palette (one instance per batch, each rig its own pose).
    const std::vector<Mat4>* bones = nullptr;
};

struct PointLight {
    Vec3 position;
    Vec3 colour;  // times intensity
    float range;
};

// Enough for a night level's lamps and a fight's flashes around the player; the lit shader's
// arrays hold this many (engine/window/gl_shaders.cpp).
inline constexpr int kMaxPointLights = 16;

struct CameraPass {
    const Camera* camera;
    bool overlay = false;
    bool clearColour = false;
    bool drawSky = false;
    Mat4 view{1.0f}, projection{1.0f};
    Vec3 eye{0.0f};
    float farClip = 1000;
    std::vector<DrawBatch> opaque;
    std::vector<DrawBatch> blended;  // farthest first
    std::vector<PointLight> pointLights;  // nearest to the camera first, at most kMaxPointLights
};

struct Sun {
    Vec3 direction;  // the way the light travels (down into the world)
    Vec3 colour;     // times intensity
};

// The sky's gradient, the ambient light and the fog. The defaults are the open desert at
// midday, what a scene without a Sky component shows.
struct SkyLook {
    Vec3 zenith{0.27f, 0.48f, 0.80f};
    Vec3 horizon{0.76f, 0.82f, 0.88f};
    Vec3 belowHorizon{0.62f, 0.60f, 0.55f};
    Vec3 skyAmbient{0.50f, 0.55f, 0.64f};     // on faces turned up
    Vec3 groundAmbient{0.36f, 0.31f, 0.24f};  // on faces turned down
    // The horizon's colour, so that distant things melt into the sky.
    Vec3 fogColour{0.76f, 0.82f, 0.88f};
    // Half the view is fogged at about 150 m.
    float fogDensity = 1.0f / 180.0f;
    bool shadows = true;  // whether the sun casts shadows
};

struct FramePlan {
    std::vector<CameraPass> passes;
    Sun sun;
    SkyLook sky;
    RenderStats stats;
};

// The sun when the scene has neither a directional light nor a Sky: high in the south-west.
Sun defaultSun();

FramePlan planFrame(const Scene& scene, const FrameOptions& options = {});
// The draw calls and triangles the window's renderer issues for the scene as it is now.
RenderStats countFrame(const Scene& scene, const FrameOptions& options = {});

}  // namespace rl

#pragma once
// What the renderer draws: cameras, lights and mesh renderers. Headless, a null renderer
// stands in and these only hold their settings.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/model.h"
#include "engine/render/render_stats.h"
#include "engine/scene/component.h"

namespace rl {

struct MeshData;

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000;
    float depth = 0;  // drawn in increasing depth order

    // The first active, enabled camera on an object tagged "MainCamera" in the active scene
    // (objects in the order the tag index holds them); null if none, or when no engine runs.
    static Camera* main();

    // The world point at `screen` (pixels from the bottom-left corner of the Screen) and
    // `screen.z` units in front of the camera; at depth 0 that is the camera's own position.
    Vec3 screenToWorldPoint(Vec3 screen) const;
};

class Light : public Component {
public:
    enum class Type { Directional, Point, Spot };
    Type type = Type::Point;  // set in code only
    Vec4 color{1.0f};
    float intensity = 1;
    float range = 10;
};

// A scene's light and air: the sky's colours, the ambient light, the fog and the sun. The
// renderer takes the first active one in the scene; a scene without one looks as SkyLook's
// defaults (the desert at midday) do. Colours are linear RGB, 0 to 1.
class Sky : public Component {
public:
    Vec3 zenith = SkyLook{}.zenith;  // straight up
    Vec3 horizon = SkyLook{}.horizon;
    Vec3 belowHorizon = SkyLook{}.belowHorizon;
    Vec3 skyAmbient = SkyLook{}.skyAmbient;  // light from above on every surface
    Vec3 groundAmbient = SkyLook{}.groundAmbient;
    Vec3 fogColor{-1.0f};                     // any part below 0: the horizon's colour
    float fogDensity = SkyLook{}.fogDensity;  // per metre; 0: no fog
    // The sun (or the moon): the way its light travels, a vector in world space (any length,
    // pointing down into the world), and its colour times intensity.
    Vec3 sunDirection{0.35f, -0.8f, 0.5f};
    Vec3 sunColor{1.0f, 0.95f, 0.85f};
    float sunIntensity = 1.1f;
    bool shadows = true;

    SkyLook look() const;
    Sun sun() const;
};

// A mesh drawn with a material. The material is the renderer's own copy, so changing its
// colour leaves other objects alone.
class MeshRenderer : public Component {
public:
    std::string mesh;      // asset name
    std::string material;  // asset name of the material it starts from
    Vec4 color{1.0f};      // this renderer's material colour
    // A model of content/models/, drawn instead of `mesh`: each of its meshes where its node
    // sits, in the model's own materials (tinted by `color`), but for the nodes named in
    // `hide` and what hangs below them (a jeep's drum that an object of its own draws).
    ModelName model;
    std::vector<std::string> hide;
    // A mesh made at run time (merged scenery); drawn instead of the named one when set.
    std::shared_ptr<const MeshData> sharedMesh;

    // What it draws: the run-time mesh, else the named primitive; null for none of either
    // (and for a model, which is drawn part by part).
    const MeshData* meshData() const;
    // The model it draws, or null; and whether its mesh `index` is drawn (not hidden).
    const Model* modelData() const;
    bool drawsModelMesh(std::size_t index) const;
    bool draws() const { return !mesh.empty() || sharedMesh || !model.empty(); }

private:
    mutable const Model* resolved_ = nullptr;  // looked up once
    mutable std::string resolvedName_;
    mutable std::vector<bool> shown_;  // per mesh of the model
};

}  // namespace rl

#pragma once
// The OpenGL renderer: the active scene's cameras in depth order (the world camera, the weapon
// camera over it with its own field of view, the scope camera when shown), lit meshes with
// materials and textures, sky, fog, particles and impact marks. Uses only what OpenGL ES 3
// also has.
//
// It draws the plan of engine/render/render_stats.h, which says which camera draws which objects;
// the draw calls and triangles it counts are the ones countFrame gives headless (the sun's
// shadow pass, depth only, is not among them).
//
// Lighting: one sun (the scene's first directional light, else its Sky's sun, else a default),
// a sky-and-ground hemisphere ambient, and up to kMaxPointLights point lights, the nearest to
// each camera. The sun casts shadows (unless the Sky turns them off) from a depth map over a
// 90 m square ahead of the view camera (2 × 2 filtered); the weapon rig neither casts nor
// receives them. The sky is a gradient dome with a sun disc; fog fades distant things into the
// fog colour, the horizon's unless the Sky says otherwise (engine/render/render.h).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_stats.h"

namespace rl {

class Scene;
class Window;

struct RendererOptions {
    // Objects with colliders but no mesh renderer drawn as grey shapes (for scenes that have
    // no meshes yet).
    bool drawColliders = false;
    // The options with what the environment asks for: RIDGELINE_DRAW_COLLIDERS=1.
    static RendererOptions fromEnvironment();
};

class Renderer {
public:
    explicit Renderer(Window& window, const RendererOptions& options = RendererOptions::fromEnvironment());
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene into the window's drawable (the GUI goes over it afterwards), and keeps
    // Screen::width and Screen::height equal to the drawable's size.
    void draw(Scene& scene);
    // What the last draw cost.
    const RenderStats& stats() const;
    // The drawable as RGBA rows, top row first.
    std::vector<unsigned char> readPixels(int& width, int& height) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA rows (top first) as a PNG; false with `error` filled when it cannot.
bool writePng(const std::filesystem::path& file, const std::vector<unsigned char>& rgba, int width, int height,
              std::string* error);

}  // namespace rl

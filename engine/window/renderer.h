#pragma once
// The OpenGL renderer: the active scene's cameras in depth order (the world camera, the weapon
// camera over it with its own field of view, the scope camera when shown), lit meshes with
// materials and textures, sky, fog, particles and impact marks. Uses only what OpenGL ES 3
// also has.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rl {

class Scene;
class Window;

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
};

class Renderer {
public:
    explicit Renderer(Window& window);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws the scene into the window's drawable (the GUI goes over it afterwards).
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

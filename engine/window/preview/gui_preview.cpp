// A look at the GUI's work: opens a window, loads a content scene, steps a few frames, clears
// the screen (or draws the scene with --render) and draws both GUIs over it, then writes the
// picture as a PNG. Not part of the game; under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" ridgeline_gui_preview --scene Level1.1
//       --out gui.png [--frames 30] [--size 1280x720] [--touch] [--overlay] [--render]
#include <GLFW/glfw3.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/render_stats.h"
#include "engine/screen.h"
#include "engine/window/renderer.h"
#include "engine/window/window.h"
#include "engine/window/window_gui.h"

int main(int argc, char** argv) {
    std::string sceneName = "Level1.1", out = "gui_preview.png";
    int frames = 30, width = 1280, height = 720;
    bool touch = false, overlay = false, render = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--scene" && more) sceneName = args[++i];
        else if (a == "--out" && more) out = args[++i];
        else if (a == "--frames" && more) frames = std::atoi(args[++i].c_str());
        else if (a == "--size" && more && std::sscanf(args[++i].c_str(), "%dx%d", &width, &height) == 2) {
        } else if (a == "--touch") touch = true;
        else if (a == "--overlay") overlay = true;
        else if (a == "--render") render = true;
        else {
            std::fprintf(stderr, "gui preview: unknown or incomplete option %s\n", a.c_str());
            return 2;
        }
    }
    try {
        rl::Window window({.width = width, .height = height, .title = "Ridgeline GUI preview"});
        rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        std::unique_ptr<rl::Renderer> renderer;
        if (render) renderer = std::make_unique<rl::Renderer>(window);
        rl::WindowGui gui(window, engine.input(), {.mouseAsTouch = touch, .debugOverlay = overlay});
        engine.loadScene(sceneName);
        const float dt = 1.0f / 60;
        for (int i = 0; i < frames; ++i) {
            window.pollEvents();
            rl::Screen::width = window.width();
            rl::Screen::height = window.height();
            gui.feedInput(dt);
            engine.step(dt);
            rl::RenderStats stats;
            if (renderer) {
                renderer->draw(engine.scene());
                stats = renderer->stats();
            } else {
                glViewport(0, 0, window.width(), window.height());
                glClearColor(0.32f, 0.40f, 0.48f, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                stats = rl::countFrame(engine.scene());
            }
            gui.draw(engine.scene(), stats, dt);
            if (i + 1 < frames) window.swapBuffers();
        }
        const int w = window.width(), h = window.height();
        std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL's rows run bottom up.
        stbi_flip_vertically_on_write(1);
        if (!stbi_write_png(out.c_str(), w, h, 4, pixels.data(), w * 4)) {
            std::fprintf(stderr, "gui preview: could not write %s\n", out.c_str());
            return 1;
        }
        std::printf("%s: %dx%d\n", out.c_str(), w, h);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gui preview: %s\n", e.what());
        return 1;
    }
}

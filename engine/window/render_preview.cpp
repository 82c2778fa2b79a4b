// A look at the renderer's work: opens a window, loads a content scene, steps a few frames,
// draws once and writes the picture as a PNG. Not part of the game; under Xvfb:
//
//   xvfb-run -a -s "-screen 0 1280x800x24" ridgeline_render_preview --scene Level1.1
//       --out preview.png [--frames 30] [--colliders] [--at X,Y,Z] [--turn YAW,PITCH]
//
// --at moves the player, --turn points the main camera's object: for looking round a level.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/render/render_stats.h"
#include "engine/window/renderer.h"
#include "engine/window/window.h"

namespace {

bool parseVec(const std::string& text, int count, float* out) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        out[i] = std::strtof(p, &end);
        if (end == p) return false;
        p = *end == ',' ? end + 1 : end;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sceneName = "Level1.1", out = "render_preview.png";
    int frames = 30;
    bool colliders = false, moved = false, turned = false;
    float at[3] = {}, turn[2] = {};
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        if (a == "--scene" && more) sceneName = args[++i];
        else if (a == "--out" && more) out = args[++i];
        else if (a == "--frames" && more) frames = std::atoi(args[++i].c_str());
        else if (a == "--colliders") colliders = true;
        else if (a == "--at" && more && parseVec(args[++i], 3, at)) moved = true;
        else if (a == "--turn" && more && parseVec(args[++i], 2, turn)) turned = true;
        else {
            std::fprintf(stderr, "render preview: unknown or incomplete option %s\n", a.c_str());
            return 2;
        }
    }
    try {
        rl::Window window({.width = 1280, .height = 720, .title = "Ridgeline preview"});
        rl::RendererOptions options = rl::RendererOptions::fromEnvironment();
        options.drawColliders = options.drawColliders || colliders;
        rl::Renderer renderer(window, options);
        rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        if (sceneName.size() > 5 && sceneName.ends_with(".json")) engine.loadSceneFile(sceneName);
        else engine.loadScene(sceneName);
        for (int i = 0; i < frames; ++i) {
            window.pollEvents();
            engine.step(1.0f / 60);
            if (i == 0 && moved)
                if (rl::SceneObject* player = engine.scene().find("Player")) player->setPosition({at[0], at[1], at[2]});
        }
        // After the last step: the look components set the camera's turn every frame.
        if (rl::Camera* eye = rl::Camera::main(); eye && turned) eye->object().setEulerAngles({turn[1], turn[0], 0});
        renderer.draw(engine.scene());
        int width = 0, height = 0;
        const std::vector<unsigned char> pixels = renderer.readPixels(width, height);
        std::string error;
        if (!rl::writePng(out, pixels, width, height, &error)) {
            std::fprintf(stderr, "render preview: %s\n", error.c_str());
            return 1;
        }
        const rl::RenderStats drawn = renderer.stats();
        const rl::RenderStats counted =
            rl::countFrame(engine.scene(), {.aspect = static_cast<float>(width) / static_cast<float>(height),
                                            .drawColliders = options.drawColliders});
        std::printf("%s: %dx%d, %d draw calls, %d triangles (counted headless: %d, %d)\n", out.c_str(), width, height,
                    drawn.drawCalls, drawn.triangles, counted.drawCalls, counted.triangles);
        return drawn.drawCalls == counted.drawCalls && drawn.triangles == counted.triangles ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render preview: %s\n", e.what());
        return 1;
    }
}

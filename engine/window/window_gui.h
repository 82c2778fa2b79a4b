#pragma once
// What the player touches and reads in the window, through Dear ImGui: both GUI systems (the
// immediate-mode draws and the retained canvases) in reference-layout coordinates scaled to
// the window, the on-screen touch controls, and the window's input sources (keyboard and
// mouse, gamepad, touches) feeding the engine's input layer.
//
// The retained canvases are laid out on a 1280 x 720 reference canvas, scaled to the window by
// the smaller of the two factors (keeping the aspect) and centred; the immediate-mode draws are
// in screen pixels. Touches reach the input layer in drawable pixels from the bottom-left
// corner. The layout is in engine/interface/screen_layout.h and engine/interface/canvas_draws.h, the actions and
// bindings in engine/input/input_actions.h and engine/input/device_mapping.h, the touch controls' rules in
// engine/input/touch_controls.h; the key table is at the top of window_gui.cpp.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace rl {

class Input;
class Scene;
class Window;
struct RenderStats;

struct WindowGuiOptions {
    bool mouseAsTouch = false;  // --touch: the mouse drives the on-screen controls
    bool debugOverlay = false;  // draw calls, triangles, frame time
    bool inspector = false;     // --inspector: the live inspector is up from the start (F1 toggles it)
    // The game's values the inspector shows beside the scene (sections of named values).
    std::function<nlohmann::json(const Scene&)> inspectorValues;
    // What the inspector selects when nothing is: a path, the end of one, or a tag.
    std::string inspectorSelects;
};

class WindowGui {
public:
    WindowGui(Window& window, Input& input, const WindowGuiOptions& options);
    ~WindowGui();
    WindowGui(const WindowGui&) = delete;
    WindowGui& operator=(const WindowGui&) = delete;

    // Before the engine's frame: writes this frame's keys, buttons, axes and touches.
    void feedInput(float unscaledSeconds);
    // After the scene is drawn: the retained canvases, the immediate-mode draws, the touch
    // controls and the debug overlay.
    void draw(Scene& scene, const RenderStats& stats, float frameSeconds);
    // The inspector shows but changes nothing; its changes are refused with `why`.
    void refuseInspectorChanges(std::string why);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl

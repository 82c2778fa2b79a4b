// Both GUIs, the touch controls and the debug overlay drawn through Dear ImGui draw lists, and
// the window's input sources. The rules themselves live without a window, where tests check
// them: the layout in engine/interface/screen_layout.* and engine/interface/canvas_draws.*, what
// can be pressed in engine/interface/pressables.*, the actions in engine/input/input_actions.*,
// the bindings in engine/input/device_mapping.*, the on-screen controls in
// engine/input/touch_controls.*; this file reads the devices and draws.
//
// Controls (the README's table):
//
//   | Action                      | Keyboard and mouse   | Gamepad               | Touch (--touch)         |
//   |-----------------------------|----------------------|-----------------------|-------------------------|
//   | move                        | W A S D / arrows     | left stick            | stick, left half        |
//   | look                        | mouse (cursor locked)| right stick           | drag in the right half  |
//   | fire ("Fire1")              | left mouse           | right trigger         | fire (drag it to aim)   |
//   | aim ("Aim")                 | right mouse          | left trigger          | aim                     |
//   | run ("Fire2")               | Shift                | left stick press      | stick pushed to the rim |
//   | crouch ("Crouch")           | Ctrl                 | B / circle            | crouch                  |
//   | jump ("Jump")               | Space                | A / cross             | jump                    |
//   | reload ("Reload")           | R                    | X / square            | reload                  |
//   | silencer ("Special")        | F                    | right stick press     | -                       |
//   | grenade ("ThrowGrenade")    | G                    | Y / triangle          | grenade                 |
//   | knife ("Melee")             | V                    | left bumper           | knife                   |
//   | next weapon                 | Q / mouse wheel      | right bumper          | switch                  |
//   | key C (final-battle weapon) | C                    | d-pad up              | -                       |
//   | pause (key P)               | P                    | Start                 | pause (top)             |
//   | free / lock cursor (Escape) | Escape               | Back                  | -                       |
//   | live inspector              | F1                   | -                     | -                       |
//
// With --touch the mouse is one finger on the on-screen controls (its buttons and wheel do
// nothing else) and the cursor stays free. Without it the cursor is free whenever a menu or a
// panel is up, and its left button presses the interface as a finger would. While the
// inspector is up the cursor is free too; a key or a click the inspector takes (typing in a
// field, the pointer over a pane) does not reach the game.
#include "engine/window/window_gui.h"

#include "engine/window/gl_shaders.h"  // first: it asks for the GL prototypes

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/content/sprites.h"
#include "engine/engine.h"
#include "engine/input/device_mapping.h"
#include "engine/input/input.h"
#include "engine/input/offered_actions.h"
#include "engine/input/touch_controls.h"
#include "engine/interface/canvas_draws.h"
#include "engine/interface/gui.h"
#include "engine/interface/immediate_gui.h"
#include "engine/interface/pressables.h"
#include "engine/interface/screen_layout.h"
#include "engine/render/render_stats.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/window/live_view.h"
#include "engine/window/window.h"

namespace rl {

namespace {

constexpr std::array<std::pair<DeviceKey, int>, kDeviceKeyCount> kGlfwKeys{{
    {DeviceKey::W, GLFW_KEY_W},
    {DeviceKey::A, GLFW_KEY_A},
    {DeviceKey::S, GLFW_KEY_S},
    {DeviceKey::D, GLFW_KEY_D},
    {DeviceKey::Up, GLFW_KEY_UP},
    {DeviceKey::Down, GLFW_KEY_DOWN},
    {DeviceKey::Left, GLFW_KEY_LEFT},
    {DeviceKey::Right, GLFW_KEY_RIGHT},
    {DeviceKey::LeftShift, GLFW_KEY_LEFT_SHIFT},
    {DeviceKey::RightShift, GLFW_KEY_RIGHT_SHIFT},
    {DeviceKey::LeftCtrl, GLFW_KEY_LEFT_CONTROL},
    {DeviceKey::RightCtrl, GLFW_KEY_RIGHT_CONTROL},
    {DeviceKey::Space, GLFW_KEY_SPACE},
    {DeviceKey::R, GLFW_KEY_R},
    {DeviceKey::F, GLFW_KEY_F},
    {DeviceKey::G, GLFW_KEY_G},
    {DeviceKey::V, GLFW_KEY_V},
    {DeviceKey::Q, GLFW_KEY_Q},
    {DeviceKey::C, GLFW_KEY_C},
    {DeviceKey::P, GLFW_KEY_P},
    {DeviceKey::E, GLFW_KEY_E},
    {DeviceKey::Escape, GLFW_KEY_ESCAPE},
    // Mouse buttons are read apart (below); these entries keep the table complete.
    {DeviceKey::MouseLeft, -1},
    {DeviceKey::MouseRight, -1},
}};

// Our gamepad buttons are in the order of GLFW's standard layout.
static_assert(GamepadState::South == GLFW_GAMEPAD_BUTTON_A && GamepadState::Start == GLFW_GAMEPAD_BUTTON_START &&
              GamepadState::DpadLeft == GLFW_GAMEPAD_BUTTON_DPAD_LEFT && GamepadState::ButtonCount == GLFW_GAMEPAD_BUTTON_LAST + 1);

ImU32 toColour(Vec4 c) {
    const Vec4 k = glm::clamp(c, Vec4(0.0f), Vec4(1.0f));
    return ImGui::ColorConvertFloat4ToU32(ImVec4(k.r, k.g, k.b, k.a));
}

// A hovered element's border: white, as opaque as the element.
ImU32 outlineColour(const CanvasDraw& d) { return toColour({1, 1, 1, d.colour.a}); }

// The content's sprites as GL textures, each made when first drawn.
class SpriteTextures {
public:
    SpriteTextures() = default;
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;
    ~SpriteTextures() {
        for (const auto& [name, texture] : textures_)
            if (texture != 0) glDeleteTextures(1, &texture);
    }

    // The sprite's texture, or null when the content has no sprite of that name (said once a
    // name: the element then draws as a plain rectangle).
    ImTextureID find(std::string_view name) {
        auto it = textures_.find(name);
        if (it == textures_.end()) it = textures_.emplace(std::string(name), make(name)).first;
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(it->second));
    }

private:
    static GLuint make(std::string_view name) {
        if (!Engine::exists()) return 0;
        const SpriteCatalogue& catalogue = SpriteCatalogue::forFolder(Engine::current().content().dir());
        std::string why;
        const Sprite* sprite = catalogue.find(name, why);
        if (!sprite) {
            // Scene fields are checked when loaded; the immediate-mode GUI names any texture.
            Log::warn("{}: drawn as a plain pane", why);
            return 0;
        }
        const SpritePixels pixels = sprite->paint();
        return gl::uploadTexture(pixels.size, pixels.rgba.data(), false);
    }

    std::map<std::string, GLuint, std::less<>> textures_;
};

// What GLFW reports only through callbacks: the mouse wheel, focus coming and going (the
// cursor may be anywhere when the player comes back, which is no movement of theirs), and the
// left button's presses and releases, which a slow frame would otherwise miss when both come
// between two looks at the button.
struct WindowEvents {
    float wheel = 0;
    bool focusChanged = false;
    bool leftPressed = false, leftReleased = false;
};
std::unordered_map<GLFWwindow*, WindowEvents>& windowEvents() {
    static std::unordered_map<GLFWwindow*, WindowEvents> events;
    return events;
}
void onScroll(GLFWwindow* window, double, double y) { windowEvents()[window].wheel += static_cast<float>(y); }
void onFocus(GLFWwindow* window, int) { windowEvents()[window].focusChanged = true; }
void onMouseButton(GLFWwindow* window, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    WindowEvents& events = windowEvents()[window];
    (action == GLFW_PRESS ? events.leftPressed : events.leftReleased) = true;
}


// Sends the weapon switch inside the engine's frame, where the game's steps belong (a fault
// in them is then caught and logged like any other step's).
class WeaponSwitcher : public EngineSystem {
public:
    int pending = 0;
    void beforeFrameSteps() override {
        if (pending == 0) return;
        pending = 0;
        Engine::current().sendPlayerMessage("SwitchWeapon");
    }
};

// A painted icon for an on-screen button, in a circle of radius `r` about `c`: what the
// button does at a glance, where a word would need reading. False for an action without one.
bool drawActionIcon(ImDrawList& list, Action action, ImVec2 c, float r, ImU32 col) {
    const float w = std::max(1.5f, r * 0.11f);  // stroke width
    const auto at = [&](float x, float y) { return ImVec2(c.x + x * r, c.y + y * r); };
    switch (action) {
    case Action::Fire:  // a round: the tip over a case
        list.AddRectFilled(at(-0.17f, -0.15f), at(0.17f, 0.55f), col, 0.0f);
        list.AddCircleFilled(at(0, -0.15f), 0.17f * r, col, 16);
        list.AddTriangleFilled(at(-0.17f, -0.15f), at(0.17f, -0.15f), at(0, -0.55f), col);
        list.AddRectFilled(at(-0.22f, 0.45f), at(0.22f, 0.58f), col);
        return true;
    case Action::Aim:  // a scope's view
        list.AddCircle(c, 0.5f * r, col, 32, w);
        list.AddLine(at(-0.62f, 0), at(-0.12f, 0), col, w);
        list.AddLine(at(0.12f, 0), at(0.62f, 0), col, w);
        list.AddLine(at(0, -0.62f), at(0, -0.12f), col, w);
        list.AddLine(at(0, 0.12f), at(0, 0.62f), col, w);
        return true;
    case Action::Reload: {  // a turning arrow
        list.PathArcTo(c, 0.42f * r, -2.6f, 2.0f, 24);
        list.PathStroke(col, 0, w * 1.2f);
        const ImVec2 tip = at(0.42f * std::cos(-2.6f), 0.42f * std::sin(-2.6f));
        list.AddTriangleFilled({tip.x - 0.22f * r, tip.y - 0.05f * r}, {tip.x + 0.18f * r, tip.y - 0.12f * r},
                               {tip.x, tip.y + 0.25f * r}, col);
        return true;
    }
    case Action::Jump:  // two chevrons up
        for (float y : {-0.1f, 0.25f}) {
            list.AddLine(at(-0.4f, y + 0.2f), at(0, y - 0.2f), col, w * 1.4f);
            list.AddLine(at(0, y - 0.2f), at(0.4f, y + 0.2f), col, w * 1.4f);
        }
        return true;
    case Action::Crouch:  // down to the ground
        list.AddLine(at(-0.4f, -0.35f), at(0, 0.05f), col, w * 1.4f);
        list.AddLine(at(0, 0.05f), at(0.4f, -0.35f), col, w * 1.4f);
        list.AddLine(at(-0.45f, 0.38f), at(0.45f, 0.38f), col, w * 1.4f);
        return true;
    case Action::Grenade:  // the body, its fuse and lever
        list.AddCircleFilled(at(0, 0.12f), 0.38f * r, col, 24);
        list.AddRectFilled(at(-0.13f, -0.45f), at(0.13f, -0.2f), col);
        list.AddLine(at(0.1f, -0.4f), at(0.42f, -0.1f), col, w * 1.2f);
        list.AddCircle(at(-0.3f, -0.42f), 0.1f * r, col, 12, w * 0.8f);
        return true;
    case Action::Knife: {  // a blade over its grip
        const ImVec2 blade[] = {at(-0.5f, 0.1f), at(0.2f, -0.12f), at(0.6f, -0.42f), at(0.28f, 0.1f), at(-0.5f, 0.22f)};
        list.AddConvexPolyFilled(blade, 5, col);
        list.AddRectFilled(at(-0.62f, 0.05f), at(-0.5f, 0.42f), col);
        list.AddQuadFilled(at(-0.56f, 0.15f), at(-0.2f, 0.15f), at(-0.32f, 0.48f), at(-0.7f, 0.48f), col);
        return true;
    }
    case Action::Silencer:  // a suppressor on a muzzle
        list.AddRectFilled(at(-0.6f, -0.06f), at(-0.25f, 0.06f), col);
        list.AddRectFilled(at(-0.25f, -0.17f), at(0.6f, 0.17f), col, 0.08f * r);
        for (float x : {0.0f, 0.25f}) list.AddLine(at(x, -0.17f), at(x, 0.17f), IM_COL32(20, 20, 20, 160), w);
        return true;
    case Action::SwitchWeapon:  // one weapon out, the other in
        list.AddLine(at(-0.45f, -0.18f), at(0.35f, -0.18f), col, w * 1.3f);
        list.AddTriangleFilled(at(0.5f, -0.18f), at(0.25f, -0.38f), at(0.25f, 0.02f), col);
        list.AddLine(at(0.45f, 0.22f), at(-0.35f, 0.22f), col, w * 1.3f);
        list.AddTriangleFilled(at(-0.5f, 0.22f), at(-0.25f, 0.02f), at(-0.25f, 0.42f), col);
        return true;
    case Action::Enter: {  // a car door, open, with an arrow through it
        list.AddRect(at(-0.5f, -0.4f), at(0.1f, 0.45f), col, 0.1f * r, 0, w);
        list.AddLine(at(-0.5f, 0), at(0.1f, 0), col, w);
        list.AddLine(at(-0.05f, 0.22f), at(0.6f, 0.22f), col, w * 1.3f);
        list.AddTriangleFilled(at(0.65f, 0.22f), at(0.4f, 0.02f), at(0.4f, 0.42f), col);
        return true;
    }
    case Action::Handbrake: {  // the brake warning: a circle in brackets with a "!"
        list.AddCircle(c, 0.36f * r, col, 28, w * 1.2f);
        list.PathArcTo(c, 0.56f * r, 2.4f, 3.9f, 12);
        list.PathStroke(col, 0, w * 1.2f);
        list.PathArcTo(c, 0.56f * r, -0.75f, 0.75f, 12);
        list.PathStroke(col, 0, w * 1.2f);
        list.AddRectFilled(at(-0.05f, -0.24f), at(0.05f, 0.08f), col);
        list.AddCircleFilled(at(0, 0.18f), 0.06f * r, col, 8);
        return true;
    }
    case Action::Pause:
        list.AddRectFilled(at(-0.3f, -0.38f), at(-0.08f, 0.38f), col);
        list.AddRectFilled(at(0.08f, -0.38f), at(0.3f, 0.38f), col);
        return true;
    default:
        return false;
    }
}

}  // namespace

struct WindowGui::Impl {
    Window& window;
    Input& input;
    WindowGuiOptions options;
    ImGuiContext* context = nullptr;
    ImFont* font = nullptr;
    ImFont* smallFont = nullptr;  // the inspector's

    InputWriter writer;
    TouchControls touch;
    MouseTouch mouseTouch;
    TouchLayout touchLayout;
    float pixelsPerMillimetre = 96.0f / 25.4f;  // drawable pixels

    int cursorMode = GLFW_CURSOR_NORMAL;
    bool haveCursor = false;
    PolledButton leftButton;
    double cursorX = 0, cursorY = 0;

    Engine* engine = nullptr;  // the one the weapon switcher joined
    WeaponSwitcher switcher;

    float smoothedFrame = 0;
    SpriteTextures sprites;

    Inspector inspector;
    bool inspectorKeyHeld = false;
    double lastDrawn = -1;  // wall clock, for the inspector's frame graph

    Impl(Window& w, Input& i, const WindowGuiOptions& o) : window(w), input(i), options(o), inspector(o.inspectorValues) {
        inspector.setShown(o.inspector);
        inspector.preferSelecting(o.inspectorSelects);
    }

    // Drawable pixels per window unit (2 on a high-density display).
    Vec2 contentScale() const {
        const float ww = static_cast<float>(std::max(window.windowWidth(), 1));
        const float wh = static_cast<float>(std::max(window.windowHeight(), 1));
        return {static_cast<float>(window.width()) / ww, static_cast<float>(window.height()) / wh};
    }
    ImVec2 toGui(Vec2 pixels) const {
        const Vec2 s = contentScale();
        return {pixels.x / s.x, pixels.y / s.y};
    }

    void applyCursor();
    void joinEngine();
    void loadFont();
    void drawCanvases(Scene& scene, ImDrawList& list);
    void drawTurned(const CanvasDraw& d, ImDrawList& list);
    void drawImmediate(ImDrawList& list);
    void drawTouchControls(ImDrawList& list);
    void drawOverlay(const RenderStats& stats, float frameSeconds);
};

WindowGui::WindowGui(Window& window, Input& input, const WindowGuiOptions& options)
    : impl_(std::make_unique<Impl>(window, input, options)) {
    IMGUI_CHECKVERSION();
    impl_->context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The game decides the cursor (locked for looking, free in menus).
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    // Ours first: Dear ImGui's back end keeps it and passes the wheel on.
    glfwSetScrollCallback(window.handle(), onScroll);
    glfwSetWindowFocusCallback(window.handle(), onFocus);
    glfwSetMouseButtonCallback(window.handle(), onMouseButton);
    // A key tapped between two frames still reads as held in the next one.
    glfwSetInputMode(window.handle(), GLFW_STICKY_KEYS, GLFW_TRUE);
    ImGui_ImplGlfw_InitForOpenGL(window.handle(), true);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    impl_->loadFont();
}

WindowGui::~WindowGui() {
    if (impl_->engine && Engine::exists() && &Engine::current() == impl_->engine) impl_->engine->removeSystem(impl_->switcher);
    impl_->inspector.leave();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    glfwSetScrollCallback(impl_->window.handle(), nullptr);
    glfwSetWindowFocusCallback(impl_->window.handle(), nullptr);
    glfwSetMouseButtonCallback(impl_->window.handle(), nullptr);
    windowEvents().erase(impl_->window.handle());
    ImGui::DestroyContext(impl_->context);
}

// The first of `paths` that loads at `size` pixels; Dear ImGui's own font otherwise.
static ImFont* firstFont(std::initializer_list<const char*> paths, float size) {
    ImGuiIO& io = ImGui::GetIO();
    for (const char* path : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) continue;
        if (ImFont* font = io.Fonts->AddFontFromFileTTF(path, size)) return font;
    }
    ImFontConfig config;
    config.SizePixels = size;
    return io.Fonts->AddFontDefault(&config);
}

void WindowGui::Impl::loadFont() {
    // A clean system font when there is one. Texts are drawn at their own sizes from this one
    // atlas, so it is made large.
    font = firstFont({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                      "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf", "/System/Library/Fonts/Helvetica.ttc"},
                     32);
    // The inspector's small text, drawn at its own size so that it stays sharp.
    smallFont = firstFont({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans.ttf"}, 15);
}

void WindowGui::Impl::joinEngine() {
    if (!Engine::exists()) return;
    Engine& current = Engine::current();
    if (&current == engine) return;
    current.addSystem(switcher);
    inspector.join(current);
    engine = &current;
}

void WindowGui::Impl::applyCursor() {
    // A menu or a panel up (the pause panel over a level whose look still asks for a locked
    // cursor) gets the mouse to point and click with.
    if (engine && menuShowing(engine->scene())) {
        input.cursorLock = CursorLock::None;
        input.cursorVisible = true;
    }
    int wanted = GLFW_CURSOR_NORMAL;
    // NOTE: GLFW 3.3 cannot confine the cursor to the window; confined leaves it free.
    // The inspector needs a pointer; the game's own wish is kept for when it goes.
    if (!options.mouseAsTouch && !inspector.shown()) {
        if (input.cursorLock == CursorLock::Locked) wanted = GLFW_CURSOR_DISABLED;
        else if (!input.cursorVisible) wanted = GLFW_CURSOR_HIDDEN;
    }
    if (wanted == cursorMode) return;
    GLFWwindow* w = window.handle();
    glfwSetInputMode(w, GLFW_CURSOR, wanted);
    if (glfwRawMouseMotionSupported())
        glfwSetInputMode(w, GLFW_RAW_MOUSE_MOTION, wanted == GLFW_CURSOR_DISABLED ? GLFW_TRUE : GLFW_FALSE);
    cursorMode = wanted;
    // The cursor jumps when its mode changes: that is no movement of the player's.
    haveCursor = false;
}

void WindowGui::feedInput(float unscaledSeconds) {
    Impl& m = *impl_;
    m.joinEngine();
    m.applyCursor();
    GLFWwindow* w = m.window.handle();
    const Vec2 scale = m.contentScale();
    const Vec2 screen{static_cast<float>(std::max(m.window.width(), 1)), static_cast<float>(std::max(m.window.height(), 1))};
    const float windowPpm = m.window.pixelsPerMillimetre();
    m.pixelsPerMillimetre = windowPpm * scale.x;

    // F1 shows and hides the inspector (a press, not a hold).
    const bool inspectorKey = glfwGetKey(w, GLFW_KEY_F1) == GLFW_PRESS;
    if (inspectorKey && !m.inspectorKeyHeld) {
        m.inspector.toggle();
        m.applyCursor();
    }
    m.inspectorKeyHeld = inspectorKey;
    // What the inspector takes is not the game's; hidden, it takes nothing. The pointer is
    // where it is now: a move onto a pane and a click in one frame belong to the pane.
    double x = 0, y = 0;
    glfwGetCursorPos(w, &x, &y);
    const bool gameKeys = !m.inspector.capturesKeyboard();
    const bool gameMouse = !m.inspector.capturesMouse(static_cast<float>(x), static_cast<float>(y));

    DesktopState desktop;
    if (gameKeys)
        for (const auto& [key, code] : kGlfwKeys)
            if (code >= 0 && glfwGetKey(w, code) == GLFW_PRESS) desktop.press(key);
    WindowEvents& events = windowEvents()[w];
    const bool left = m.leftButton.next(glfwGetMouseButton(w, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS,
                                        std::exchange(events.leftPressed, false), std::exchange(events.leftReleased, false)) &&
                      gameMouse;
    if (left) desktop.press(DeviceKey::MouseLeft);
    if (gameMouse && glfwGetMouseButton(w, GLFW_MOUSE_BUTTON_RIGHT) == GLFW_PRESS) desktop.press(DeviceKey::MouseRight);
    if (std::exchange(events.focusChanged, false)) m.haveCursor = false;
    if (m.haveCursor) desktop.mouseDelta = {static_cast<float>(x - m.cursorX), static_cast<float>(y - m.cursorY)};
    m.cursorX = x;
    m.cursorY = y;
    m.haveCursor = true;
    // The pointer for on-screen buttons: drawable pixels, counted from the bottom.
    m.input.setPointer({static_cast<float>(x) * scale.x, screen.y - static_cast<float>(y) * scale.y}, left);
    desktop.wheel = std::exchange(events.wheel, 0.0f);
    if (!gameMouse) desktop.wheel = 0;
    desktop.mouseLooks = m.cursorMode == GLFW_CURSOR_DISABLED;
    desktop.mouseButtons = !m.options.mouseAsTouch;

    InputFrame frame;
    addDesktop(frame, desktop, windowPpm, unscaledSeconds);

    for (int pad = GLFW_JOYSTICK_1; pad <= GLFW_JOYSTICK_LAST; ++pad) {
        GLFWgamepadstate state;
        if (!glfwJoystickIsGamepad(pad) || !glfwGetGamepadState(pad, &state)) continue;
        GamepadState g;
        g.leftStick = {state.axes[GLFW_GAMEPAD_AXIS_LEFT_X], state.axes[GLFW_GAMEPAD_AXIS_LEFT_Y]};
        g.rightStick = {state.axes[GLFW_GAMEPAD_AXIS_RIGHT_X], state.axes[GLFW_GAMEPAD_AXIS_RIGHT_Y]};
        // GLFW's triggers rest at -1.
        g.leftTrigger = (state.axes[GLFW_GAMEPAD_AXIS_LEFT_TRIGGER] + 1) * 0.5f;
        g.rightTrigger = (state.axes[GLFW_GAMEPAD_AXIS_RIGHT_TRIGGER] + 1) * 0.5f;
        for (int b = 0; b < GamepadState::ButtonCount; ++b) g.buttons[b] = state.buttons[b] == GLFW_PRESS;
        addGamepad(frame, g);
        break;  // the first gamepad plays
    }

    if (m.options.mouseAsTouch) {
        m.touchLayout = touchLayout(screen, m.pixelsPerMillimetre);
        std::vector<Touch> touches;
        const Vec2 at{static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
        if (const std::optional<Touch> finger = m.mouseTouch.next(left, at)) touches.push_back(*finger);
        m.touch.update(touches, m.touchLayout);
        // The options screen's look settings apply to the fingers, not to the mouse or a stick.
        const TouchSensitivity sensitivity = Engine::exists() ? touchSensitivity(Engine::current().preferences()) : TouchSensitivity{};
        m.touch.addTo(frame, m.touchLayout, m.pixelsPerMillimetre, unscaledSeconds, sensitivity);
        m.input.setTouches(touchesFromBottomLeft(std::move(touches), screen.y));
    } else if (!desktop.mouseLooks) {
        // A free cursor points at the interface: the left button presses its buttons and
        // sliders as a touch would.
        std::vector<Touch> touches;
        const Vec2 at{static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
        if (const std::optional<Touch> finger = m.mouseTouch.next(left, at)) touches.push_back(*finger);
        m.input.setTouches(touchesFromBottomLeft(std::move(touches), screen.y));
    }

    if (m.writer.write(m.input, frame)) ++m.switcher.pending;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void WindowGui::Impl::drawCanvases(Scene& scene, ImDrawList& list) {
    const Vec2 screen{static_cast<float>(window.width()), static_cast<float>(window.height())};
    const float guiScale = contentScale().x;
    for (const CanvasDraw& d : collectCanvasDraws(scene, referenceLayout(screen))) {
        const ImU32 colour = toColour(d.colour);
        const ImVec2 from = toGui({d.rect.x, d.rect.y});
        const ImVec2 to = toGui({d.rect.x + d.rect.z, d.rect.y + d.rect.w});
        // An unturned element keeps the plain rectangle calls, which draw it pixel for pixel
        // as before turning existed.
        if (d.rotation != 0 && d.kind != CanvasDraw::Kind::Text) {
            drawTurned(d, list);
            continue;
        }
        switch (d.kind) {
            case CanvasDraw::Kind::Text: {
                const std::string text(d.text);
                const float size = d.fontSize / guiScale;
                ImVec2 start = from;
                if (d.centred) {
                    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, text.c_str());
                    start = {(from.x + to.x - extent.x) * 0.5f, (from.y + to.y - extent.y) * 0.5f};
                }
                // A soft shadow keeps light text readable over a bright sky.
                const float lift = std::max(1.0f, size / 16);
                const ImU32 shadow = IM_COL32(0, 0, 0, static_cast<int>(160 * std::clamp(d.colour.a, 0.0f, 1.0f)));
                list.AddText(font, size, {start.x + lift, start.y + lift}, shadow, text.c_str());
                list.AddText(font, size, start, colour, text.c_str());
                break;
            }
            case CanvasDraw::Kind::Sprite:
                // A partly filled gauge shows the left part of its picture, not all of it squeezed.
                if (const ImTextureID texture = sprites.find(d.text)) {
                    list.AddImage(texture, from, to, {0, 0}, {d.fill, 1}, colour);
                    break;
                }
                [[fallthrough]];
            case CanvasDraw::Kind::Rect: list.AddRectFilled(from, to, colour); break;
        }
        if (d.outline > 0) {
            // Kept inside the rectangle: the stroke is centred on its path, which AddRect sets
            // half a unit in already.
            const std::array<Vec2, 4> inside = drawnCorners(d, d.outline * 0.5f - 0.5f * guiScale);
            list.AddRect(toGui(inside[0]), toGui(inside[2]), outlineColour(d), 0, 0, d.outline / guiScale);
        }
    }
}

void WindowGui::Impl::drawTurned(const CanvasDraw& d, ImDrawList& list) {
    const ImU32 colour = toColour(d.colour);
    auto quad = [&](float inset) {
        const std::array<Vec2, 4> c = drawnCorners(d, inset);
        return std::array<ImVec2, 4>{toGui(c[0]), toGui(c[1]), toGui(c[2]), toGui(c[3])};
    };
    const std::array<ImVec2, 4> p = quad(0);
    const ImTextureID texture = d.kind == CanvasDraw::Kind::Sprite ? sprites.find(d.text) : ImTextureID{};
    // A partly filled gauge shows the left part of its picture, as unturned.
    if (texture) list.AddImageQuad(texture, p[0], p[1], p[2], p[3], {0, 0}, {d.fill, 0}, {d.fill, 1}, {0, 1}, colour);
    else list.AddQuadFilled(p[0], p[1], p[2], p[3], colour);
    if (d.outline > 0) {
        const std::array<ImVec2, 4> o = quad(d.outline * 0.5f);
        list.AddQuad(o[0], o[1], o[2], o[3], outlineColour(d), d.outline / contentScale().x);
    }
}

void WindowGui::Impl::drawImmediate(ImDrawList& list) {
    for (const GuiDraw& d : ImmediateGui::draws()) {
        const ImVec2 from = toGui({d.rect.x, d.rect.y});
        const ImVec2 to = toGui({d.rect.x + d.rect.z, d.rect.y + d.rect.w});
        if (!d.text.empty()) {
            list.AddText(font, d.fontSize / contentScale().y, from, IM_COL32(255, 255, 255, 255), d.text.c_str());
            continue;
        }
        if (const ImTextureID texture = sprites.find(d.texture)) {
            list.AddImage(texture, from, to);
            continue;
        }
        // A picture the content does not paint: a light pane with its name, so the screen
        // behind stays readable.
        list.AddRectFilled(from, to, IM_COL32(255, 255, 255, 70));
        list.AddRect(from, to, IM_COL32(255, 255, 255, 140));
        const float size = std::clamp((to.y - from.y) * 0.4f, 10.0f, 28.0f);
        const ImVec2 extent = font->CalcTextSizeA(size, to.x - from.x, 0, d.texture.c_str());
        list.PushClipRect(from, to, true);
        list.AddText(font, size, {(from.x + to.x - extent.x) * 0.5f, (from.y + to.y - extent.y) * 0.5f},
                     IM_COL32(255, 255, 255, 200), d.texture.c_str());
        list.PopClipRect();
    }
}

void WindowGui::Impl::drawTouchControls(ImDrawList& list) {
    const TouchLayout& layout = touchLayout;
    const float guiScale = contentScale().x;
    const TouchControls::Stick& stick = touch.stick();
    const float ring = layout.stick.radius / guiScale;
    list.AddCircleFilled(toGui(stick.base), ring, IM_COL32(255, 255, 255, stick.held ? 50 : 30), 48);
    list.AddCircle(toGui(stick.base), ring, IM_COL32(255, 255, 255, 120), 48, 2);
    Vec2 knob = stick.knob - stick.base;
    if (glm::length(knob) > layout.stickReach) knob *= layout.stickReach / glm::length(knob);
    const bool running = stick.held && glm::length(touch.move(layout)) >= kRunPush;
    list.AddCircleFilled(toGui(stick.base + knob), ring * 0.45f,
                         running ? IM_COL32(255, 210, 120, 170) : IM_COL32(255, 255, 255, stick.held ? 150 : 90), 32);

    for (const TouchButton& b : layout.buttons) {
        // What the player cannot do now is not on the screen.
        if (!OfferedActions::offered(b.action)) continue;
        const bool held = touch.buttonHeld(b.action);
        const ImVec2 c = toGui(b.area.centre);
        const float r = b.area.radius / guiScale;
        list.AddCircleFilled(c, r, held ? IM_COL32(255, 255, 255, 110) : IM_COL32(20, 20, 20, 90), 40);
        list.AddCircle(c, r, IM_COL32(255, 255, 255, held ? 230 : 150), 40, 2);
        if (drawActionIcon(list, b.action, c, r, IM_COL32(255, 255, 255, 230))) continue;
        const std::string label(actionLabel(b.action));
        float size = std::clamp(r * 0.55f, 9.0f, 24.0f);
        ImVec2 extent = font->CalcTextSizeA(size, 1e6f, 0, label.c_str());
        // Long labels shrink to stay inside their circle.
        if (extent.x > 1.6f * r) {
            size *= 1.6f * r / extent.x;
            extent = font->CalcTextSizeA(size, 1e6f, 0, label.c_str());
        }
        list.AddText(font, size, {c.x - extent.x * 0.5f, c.y - extent.y * 0.5f}, IM_COL32(255, 255, 255, 230),
                     label.c_str());
    }
}

void WindowGui::Impl::drawOverlay(const RenderStats& stats, float frameSeconds) {
    smoothedFrame = smoothedFrame > 0 ? smoothedFrame + (frameSeconds - smoothedFrame) * 0.1f : frameSeconds;
    // At the top, ending just left of the middle: the heads-up display keeps the corners and
    // the touch controls' pause button sits just right of the middle.
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({io.DisplaySize.x * 0.5f - 16, 8}, ImGuiCond_Always, {1, 0});
    ImGui::SetNextWindowBgAlpha(0.55f);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;
    if (ImGui::Begin("##frame", nullptr, kFlags)) {
        ImGui::SetWindowFontScale(0.5f);
        ImGui::Text("draw calls  %d", stats.drawCalls);
        ImGui::Text("triangles   %d", stats.triangles);
        const float ms = smoothedFrame * 1000;
        ImGui::Text("frame       %.2f ms (%.0f fps)", ms, ms > 0 ? 1000 / ms : 0.0f);
    }
    ImGui::End();
}

void WindowGui::refuseInspectorChanges(std::string why) { impl_->inspector.refuseChanges(std::move(why)); }

void WindowGui::draw(Scene& scene, const RenderStats& stats, float frameSeconds) {
    Impl& m = *impl_;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    m.drawCanvases(scene, list);
    // The immediate-mode draws go over the retained interface.
    m.drawImmediate(list);
    if (m.options.mouseAsTouch) {
        if (m.touchLayout.buttons.empty())
            m.touchLayout = touchLayout({static_cast<float>(m.window.width()), static_cast<float>(m.window.height())},
                                        m.pixelsPerMillimetre);
        m.drawTouchControls(list);
    }
    if (m.options.debugOverlay) m.drawOverlay(stats, frameSeconds);
    const double now = glfwGetTime();
    const float wall = m.lastDrawn < 0 ? frameSeconds : static_cast<float>(now - m.lastDrawn);
    m.lastDrawn = now;
    ImGui::PushFont(m.smallFont);
    m.inspector.draw(scene, wall);
    ImGui::PopFont();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace rl

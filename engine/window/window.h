#pragma once
// The desktop window: a GLFW window with an OpenGL 3.3 core context (the renderer keeps to
// what OpenGL ES 3 also has, so that a browser build can follow).
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

struct GLFWwindow;

namespace rl {

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    // 0 x 0: a size that suits the screen (windowSizeFor). A size given is kept when it fits
    // the screen's work area and shrunk to fit, with a warning, when it does not.
    int width = 0;
    int height = 0;
    // The whole monitor, at its own video mode; the size is then the monitor's.
    bool fullscreen = false;
    std::string title = "Ridgeline";
    bool visible = true;
};

struct WindowSize {
    int width = 0;
    int height = 0;
    bool shrunk = false;  // the size asked for did not fit
};

// The window's size on a work area (the monitor less its panels) of areaWidth x areaHeight.
// Asked for none (0 x 0): 16:9, as large as fits in kDefaultShare of the work area either
// way. Asked for a size: that size, or, when it does not fit, the largest of its shape that
// does. Never larger than the work area, never smaller than 64 pixels a side.
inline constexpr float kDefaultShare = 0.8f;
inline WindowSize windowSizeFor(int width, int height, int areaWidth, int areaHeight) {
    const float aw = static_cast<float>(std::max(areaWidth, 64)), ah = static_cast<float>(std::max(areaHeight, 64));
    // A hair over, so that a share landing on a whole even number is not floored below it.
    auto even = [](float v) { return std::max(64, 2 * static_cast<int>(std::floor((v + 0.01f) / 2))); };
    if (width <= 0 || height <= 0) {
        const float w = std::min(kDefaultShare * aw, kDefaultShare * ah * 16 / 9);
        return {even(w), even(w * 9 / 16), false};
    }
    if (static_cast<float>(width) <= aw && static_cast<float>(height) <= ah) return {width, height, false};
    const float scale = std::min(aw / static_cast<float>(width), ah / static_cast<float>(height));
    return {even(static_cast<float>(width) * scale), even(static_cast<float>(height) * scale), true};
}

class Window {
public:
    // Throws WindowError, with one line saying why, when there is no display or no OpenGL 3.3.
    explicit Window(const WindowOptions& options = {});
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether a display is there to open a window on (without opening one).
    static bool displayAvailable();

    GLFWwindow* handle() const { return window_; }
    bool shouldClose() const;
    void requestClose();
    void pollEvents();
    // Sleeps until something happens to the window (a key, the focus, a resize) or `seconds`
    // have passed, whichever comes first.
    void waitForEvents(double seconds);
    void swapBuffers();
    // Wall-clock seconds since the window system started: what a played frame took. Headless
    // runs never read it, they step a fixed frame time.
    double secondsSinceStart() const;

    // The drawable size in pixels, and the window's size in screen units (they differ on
    // high-density displays).
    int width() const;
    int height() const;
    int windowWidth() const;
    int windowHeight() const;
    bool focused() const;
    // Pixels per millimetre of the monitor the window is on (a guess of 96 dpi when the
    // monitor does not say): look and touch controls scale by it, not by the pixel count.
    float pixelsPerMillimetre() const;

private:
    GLFWwindow* window_ = nullptr;
};

}  // namespace rl

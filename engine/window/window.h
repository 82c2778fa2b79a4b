#pragma once
// The desktop window: a GLFW window with an OpenGL 3.3 core context (the renderer keeps to
// what OpenGL ES 3 also has, so that a browser build can follow).
#include <stdexcept>
#include <string>

struct GLFWwindow;

namespace rl {

class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Ridgeline";
    bool visible = true;
};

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

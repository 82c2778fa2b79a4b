/*
 * Opens a GLFW window with an OpenGL 3.3 core context and passes queries and events through to it.
 * The constructor starts GLFW, works out the free screen area, creates the window hidden, places
 * it, shows it if asked and makes its context current. GLFW's error callback leaves its text in a
 * shared string, from which the constructor words its exceptions. The destructor shuts GLFW down
 * for the whole process, so no other window can outlive it.
 */
#include "engine/window/window.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"

namespace rl {

namespace {
std::string lastError;
// GLFW's text is valid only during the callback, hence the copy.
void onError(int, const char* description) { lastError = description ? description : "unknown error"; }
}  // namespace

bool Window::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

Window::Window(const WindowOptions& options) {
    if (!displayAvailable()) throw WindowError("no display to open a window on (DISPLAY is not set)");
    // Allowed before glfwInit, and needed there so that a failed start leaves its reason in
    // lastError. The hints come after, because glfwInit resets them.
    glfwSetErrorCallback(onError);
    if (!glfwInit()) throw WindowError("the window system did not start: " + lastError);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    // Shown once it stands where it should.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);

    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // Where a window may go: the monitor less its panels and docks.
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    if (monitor) glfwGetMonitorWorkarea(monitor, &areaX, &areaY, &areaWidth, &areaHeight);
    if ((areaWidth <= 0 || areaHeight <= 0) && mode) {
        areaWidth = mode->width;
        areaHeight = mode->height;
    }
    if (areaWidth <= 0 || areaHeight <= 0) {
        // A monitor that says nothing: trust what was asked for, or the layout's own size.
        areaWidth = options.width > 0 ? options.width : 1280;
        areaHeight = options.height > 0 ? options.height : 720;
    }

    if (options.fullscreen && monitor && mode) {
        // The monitor's own mode: no switch of resolution, nothing for the screen to redo.
        glfwWindowHint(GLFW_RED_BITS, mode->redBits);
        glfwWindowHint(GLFW_GREEN_BITS, mode->greenBits);
        glfwWindowHint(GLFW_BLUE_BITS, mode->blueBits);
        glfwWindowHint(GLFW_REFRESH_RATE, mode->refreshRate);
        window_ = glfwCreateWindow(mode->width, mode->height, options.title.c_str(), monitor, nullptr);
    } else {
        if (options.fullscreen) Log::warn("window: no monitor to fill; a window instead");
        // Asking for 1920 x 1200 on a free area of 1600 x 900 scales by 0.75 to 1440 x 900, which
        // is then placed 80 units in from the area's left.
        const WindowSize size = windowSizeFor(options.width, options.height, areaWidth, areaHeight);
        if (size.shrunk)
            Log::warn("window: {}x{} does not fit the screen ({}x{} free); {}x{} instead", options.width, options.height,
                      areaWidth, areaHeight, size.width, size.height);
        window_ = glfwCreateWindow(size.width, size.height, options.title.c_str(), nullptr, nullptr);
        // In the middle of the free part of the screen, not in a corner.
        if (window_)
            glfwSetWindowPos(window_, areaX + (areaWidth - size.width) / 2, areaY + (areaHeight - size.height) / 2);
    }
    if (!window_) {
        // Copied before glfwTerminate, during which onError could overwrite it. A constructor that
        // throws never reaches the destructor, so GLFW is shut down here.
        const std::string why = lastError;
        glfwTerminate();
        throw WindowError("no OpenGL 3.3 window: " + why);
    }
    if (options.visible) glfwShowWindow(window_);
    Log::info("window: {}x{}{}", windowWidth(), windowHeight(), options.fullscreen ? ", full screen" : "");
    // The swap interval applies to the current context, so this must come first; 1 makes swaps
    // wait for the display's refresh.
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
}

// The context goes with the window, so whatever owns GL objects must release them earlier.
Window::~Window() {
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool Window::shouldClose() const { return glfwWindowShouldClose(window_); }
void Window::requestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void Window::pollEvents() { glfwPollEvents(); }
// Handles the waiting events as pollEvents does, so callbacks run inside this call too.
void Window::waitForEvents(double seconds) { glfwWaitEventsTimeout(seconds); }
void Window::swapBuffers() { glfwSwapBuffers(window_); }
double Window::secondsSinceStart() const { return glfwGetTime(); }

int Window::width() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int Window::height() const {
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

int Window::windowWidth() const {
    int w = 0, h = 0;
    glfwGetWindowSize(window_, &w, &h);
    return w;
}

int Window::windowHeight() const {
    int w = 0, h = 0;
    glfwGetWindowSize(window_, &w, &h);
    return h;
}

bool Window::focused() const { return glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE; }

// Divides the primary monitor's width by its physical width: 1920 across 530 mm gives about 3.6.
// WindowGui::feedInput multiplies the result by the content scale to get drawable pixels.
float Window::pixelsPerMillimetre() const {
    constexpr float kGuess = 96.0f / 25.4f;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return kGuess;
    int mmWide = 0, mmHigh = 0;
    glfwGetMonitorPhysicalSize(monitor, &mmWide, &mmHigh);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    // Some monitors report no physical size; the guess, about 3.78, avoids a division by zero.
    if (!mode || mmWide <= 0) return kGuess;
    return static_cast<float>(mode->width) / static_cast<float>(mmWide);
}

}  // namespace rl

#include "engine/window/window.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <string>

#include "engine/base/log.h"

namespace rl {

namespace {
std::string lastError;
void onError(int, const char* description) { lastError = description ? description : "unknown error"; }
}  // namespace

bool Window::displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

Window::Window(const WindowOptions& options) {
    if (!displayAvailable()) throw WindowError("no display to open a window on (DISPLAY is not set)");
    glfwSetErrorCallback(onError);
    if (!glfwInit()) throw WindowError("the window system did not start: " + lastError);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
    window_ = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
    if (!window_) {
        const std::string why = lastError;
        glfwTerminate();
        throw WindowError("no OpenGL 3.3 window: " + why);
    }
    glfwMakeContextCurrent(window_);
    glfwSwapInterval(1);
}

Window::~Window() {
    if (window_) glfwDestroyWindow(window_);
    glfwTerminate();
}

bool Window::shouldClose() const { return glfwWindowShouldClose(window_); }
void Window::requestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void Window::pollEvents() { glfwPollEvents(); }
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

float Window::pixelsPerMillimetre() const {
    constexpr float kGuess = 96.0f / 25.4f;
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    if (!monitor) return kGuess;
    int mmWide = 0, mmHigh = 0;
    glfwGetMonitorPhysicalSize(monitor, &mmWide, &mmHigh);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    if (!mode || mmWide <= 0) return kGuess;
    return static_cast<float>(mode->width) / static_cast<float>(mmWide);
}

}  // namespace rl

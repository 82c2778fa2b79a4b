#pragma once
// The immediate-mode GUI: what components draw in their gui steps, redrawn every frame with no
// widgets kept between frames. Rectangles are in screen pixels from the top-left corner. The
// list is emptied before each frame's gui steps; the renderer draws it over the retained
// interface, and headless runs keep it for whoever asks (tests, tools).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace rl {

struct GuiDraw {
    Vec4 rect{0.0f};      // x, y, width, height
    std::string texture;  // asset name; empty draws nothing
    std::string text;     // a text draw instead: its lines, from the rectangle's top-left
    float fontSize = 0;   // of a text draw, in screen pixels
};

class ImmediateGui {
public:
    static void drawTexture(Vec4 rect, std::string_view texture);
    static void drawText(Vec2 position, std::string_view text, float fontSize);
    // This frame's draws so far, in the order they were made.
    static const std::vector<GuiDraw>& draws() { return draws_; }
    static void beginFrame() { draws_.clear(); }

private:
    static inline std::vector<GuiDraw> draws_;
};

}  // namespace rl

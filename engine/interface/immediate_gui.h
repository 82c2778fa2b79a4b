#pragma once
// The immediate-mode GUI: what components draw in their gui steps, redrawn every frame with no
// widgets kept between frames. Rectangles are in screen pixels from the top-left corner, after
// the GUI transform: a pure scale a component sets for what it draws next (a layout made for
// one reference size, stretched to the screen), back to 1 before each frame's gui steps. The
// list is emptied before each frame's gui steps; the renderer draws it over the retained
// interface, and headless runs keep it for whoever asks (tests, tools).
//
// A button is drawn where it is asked for and answers, in the same call, whether it was
// clicked: the primary pointer button went down over it this frame (with the cursor free), or
// a finger touched down on it. Nothing is kept, so a button that is not drawn cannot be
// clicked.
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

// How a button looks behind its picture: a background sprite (none: the picture alone).
struct GuiStyle {
    std::string background;
};

// A set of styles a component names by one word. Its custom styles are the content's sprites
// "<name>.custom0", "<name>.custom1", ... (as many as follow one another), each the background
// of its style; a skin the content does not paint has none.
struct GuiSkin {
    std::string name;
    std::vector<GuiStyle> customStyles;

    static GuiSkin named(std::string_view name);
    // The first custom style, or null when the skin has none.
    const GuiStyle* firstCustomStyle() const { return customStyles.empty() ? nullptr : &customStyles.front(); }
};

class ImmediateGui {
public:
    static void drawTexture(Vec4 rect, std::string_view texture);
    static void drawText(Vec2 position, std::string_view text, float fontSize);
    // Draws the button's style and picture into `rect`; true when it was clicked this frame.
    static bool button(Vec4 rect, std::string_view texture, const GuiStyle* style = nullptr);

    // The GUI transform: what the next draws and buttons are scaled by.
    static void setScale(Vec2 scale) { scale_ = scale; }
    static Vec2 scale() { return scale_; }
    // A rectangle of the current transform's space in screen pixels.
    static Vec4 toScreen(Vec4 rect) { return {rect.x * scale_.x, rect.y * scale_.y, rect.z * scale_.x, rect.w * scale_.y}; }

    // This frame's draws so far, in the order they were made.
    static const std::vector<GuiDraw>& draws() { return draws_; }
    static void beginFrame() {
        draws_.clear();
        scale_ = Vec2(1.0f);
    }

private:
    static inline std::vector<GuiDraw> draws_;
    static inline Vec2 scale_{1.0f};
};

}  // namespace rl

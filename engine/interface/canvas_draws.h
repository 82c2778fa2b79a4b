#pragma once
// What the retained canvases draw this frame, as screen rectangles on the reference layout:
// the window's GUI only turns these into draw-list calls, so the rules (which elements show,
// in what order, how a gauge fills) are checked without a display.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/math.h"
#include "engine/interface/screen_layout.h"

namespace rl {

class Scene;

struct CanvasDraw {
    enum class Kind : std::uint8_t { Rect, Sprite, Text };
    Kind kind = Kind::Rect;
    Vec4 rect{0.0f};     // screen pixels: x, y, width, height; a partly filled image: the filled part
    Vec4 colour{1.0f};   // alpha is the opacity drawn with: the colour's alpha times the fade
    std::string_view text;  // Text: what it says; Rect, Sprite: the texture or sprite name
    float fontSize = 0;  // Text: in screen pixels
    bool centred = false;  // Text: centred in rect (the window measures it), else from its top-left
    float fill = 1;      // Sprite: the share of the picture drawn, from its left edge
    // Radians, counterclockwise on the screen (as a positive z rotation of the element's
    // object turns it), about `pivot`: the centre of the element's whole rectangle, so a partly
    // filled image or a slider's value part turns with the rest. Exactly 0 when the object's
    // world Euler z angle is 0, and always for texts (drawn upright) and full-screen overlays.
    float rotation = 0;
    Vec2 pivot{0.0f};    // screen pixels
    // Screen pixels: the width of a white border (at this draw's opacity) inside `rect`, drawn
    // over this draw's own fill; 0 for none.
    float outline = 0;
};

// Everything the active canvases draw, bottom first: canvases in creation order, and under each
// one its live elements in tree order (an object's own elements before its children's). An
// element under a canvas of its own belongs to that one, and a switched-off canvas hides the
// elements that belong to it. A slider is two draws, its track and then its value part over it.
// Fully transparent elements, empty texts, texts of no size and empty fills are left out. The
// views into the elements' strings last until the scene changes.
//
// Buttons and sliders show their state: one that is not interactable is dimmed (half as bright,
// at 0.6 of its opacity); a pressed one darkened to 0.7 (a pressed button also shrinks by 4 % of
// its smaller side on every side); a hovered one lightened a quarter of the way to white, and a
// hovered button outlined, 3 reference pixels wide. Pressed shows over hovered. Presses still
// land on the unturned, unshrunk rectangle.
std::vector<CanvasDraw> collectCanvasDraws(const Scene& scene, const ReferenceLayout& layout);

// Where the corners of a draw's rectangle, moved `inset` pixels in on every side, land on the
// screen once turned: top-left, top-right, bottom-right, bottom-left as unturned.
std::array<Vec2, 4> drawnCorners(const CanvasDraw& draw, float inset = 0);

}  // namespace rl

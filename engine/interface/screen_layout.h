#pragma once
// The reference layout: the retained interface is laid out on a 1280 x 720 canvas from the
// top-left corner. It is scaled to the drawable by the smaller of the two factors, so it keeps
// its aspect, and centred; the strips left over on the longer side stay empty. Screen
// positions are drawable pixels from the top-left corner. No window system or GL here: the
// interface's touch events use it headless too.
#include "engine/base/math.h"

namespace rl {

inline constexpr Vec2 kReferenceSize{1280.0f, 720.0f};

struct ReferenceLayout {
    float scale = 1;
    Vec2 offset{0.0f};  // where the reference canvas's top-left corner lands, in pixels
    Vec2 screen = kReferenceSize;  // the whole drawable, in pixels

    Vec2 toScreen(Vec2 reference) const { return offset + reference * scale; }
    Vec2 toReference(Vec2 pixels) const { return (pixels - offset) / scale; }
};

// The layout for a drawable of that size (a size of 0 or less counts as 1 pixel).
ReferenceLayout referenceLayout(Vec2 screenSize);

}  // namespace rl

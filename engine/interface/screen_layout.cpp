/*
 * Computes the scale and offset that map between the reference layout and screen pixels.
 */
#include "engine/interface/screen_layout.h"

#include <algorithm>

namespace rl {

ReferenceLayout referenceLayout(Vec2 screenSize) {
    const Vec2 screen = glm::max(screenSize, Vec2(1.0f));
    ReferenceLayout layout;
    layout.scale = std::min(screen.x / kReferenceSize.x, screen.y / kReferenceSize.y);
    // A 1920 x 1200 screen gives scale 1.5 and offset (0, 60).
    layout.offset = (screen - kReferenceSize * layout.scale) * 0.5f;
    layout.screen = screen;
    return layout;
}

}  // namespace rl

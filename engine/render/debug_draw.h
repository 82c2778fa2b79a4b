#pragma once
// Diagnostic lines for the development views: kept for their duration on the game clock and
// drawn by the renderer when it shows them; headless they are only counted.
#include <vector>

#include "engine/base/math.h"

namespace rl {

struct DebugLine {
    Vec3 from, to;
    Vec4 color;
    double until;  // game time it lasts to; a duration of 0 lasts one frame
};

class DebugDraw {
public:
    static void line(Vec3 from, Vec3 to, Vec4 color = Vec4(1.0f), float duration = 0);
    // The lines still to be shown at game time `now` (older ones are dropped).
    static const std::vector<DebugLine>& lines(double now);
    static void clear();

private:
    static inline std::vector<DebugLine> lines_;
};

}  // namespace rl

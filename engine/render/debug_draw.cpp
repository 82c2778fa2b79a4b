#include "engine/render/debug_draw.h"

#include <algorithm>

#include "engine/engine.h"

namespace rl {

void DebugDraw::line(Vec3 from, Vec3 to, Vec4 color, float duration) {
    const double now = Engine::exists() ? Engine::current().clock().timePrecise() : 0;
    // Bounded: a line drawn every frame by hundreds of soldiers must not pile up unseen.
    if (lines_.size() > 4096) lines(now);
    if (lines_.size() > 4096) lines_.erase(lines_.begin(), lines_.begin() + 1024);
    lines_.push_back({from, to, color, now + duration});
}

const std::vector<DebugLine>& DebugDraw::lines(double now) {
    std::erase_if(lines_, [now](const DebugLine& l) { return l.until < now; });
    return lines_;
}

void DebugDraw::clear() { lines_.clear(); }

}  // namespace rl

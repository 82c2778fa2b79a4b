#include "engine/interface/panel_slide.h"

#include <utility>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace rl {

namespace {

void moveElements(SceneObject& o, Vec2 by) {
    // Inactive elements too: a sub-panel shown later must be where the rest of the panel is.
    for (const auto& c : o.components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->position += by;
    for (SceneObject* child : o.children()) moveElements(*child, by);
}

}  // namespace

Vec2 PanelSlide::chosenOffset() {
    const Animator* animator = getComponent<Animator>();
    if (!animator) {
        if (!std::exchange(warned_, true))
            Log::warn("PanelSlide on \"{}\": no Animator on the object; the panel stays where the scene placed it",
                      object().name());
        return Vec2(0.0f);
    }
    if (!animator->enabled()) return Vec2(0.0f);
    if (parameterName_.str() != parameter) parameterName_ = Name(parameter);
    return animator->getBool(parameterName_) ? offsetWhenTrue : offsetWhenFalse;
}

// At rest on to_ --(the chosen place changes)--> sliding from offset_ to the new place, each
// frame a step along the eased curve --(`seconds` have passed)--> at rest on it.
void PanelSlide::frame() {
    const Vec2 chosen = chosenOffset();
    if (chosen != to_) {
        from_ = offset_;
        to_ = chosen;
        elapsed_ = 0;
        sliding_ = true;
    }
    if (!sliding_) return;
    elapsed_ += gameClock().unscaledDeltaTime();
    Vec2 next = to_;
    if (seconds > 0 && elapsed_ < seconds) {
        const float t = elapsed_ / seconds;
        next = {smoothStep(from_.x, to_.x, t), smoothStep(from_.y, to_.y, t)};
    } else {
        sliding_ = false;
    }
    moveElements(object(), next - offset_);
    offset_ = next;
}

RL_COMPONENT(PanelSlide, RL_FIELDS(parameter, offsetWhenTrue, offsetWhenFalse, seconds), RL_RANGE(seconds, 0, 3600))

}  // namespace rl

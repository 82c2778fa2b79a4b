/*
 * Sets the object's own graphics to one opacity at start, then runs a sequence that waits and
 * starts a timed fade on each.
 */
#include "engine/interface/fade_on_start.h"

#include "engine/interface/gui.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace rl {

void FadeOnStart::start() {
    // A duration of 0 takes effect at once, so the old opacity does not show during the delay.
    for (const auto& c : object().components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->crossFadeAlpha(from, 0, true);
    startSequence(fade());
}

Sequence FadeOnStart::fade() {
    if (delay > 0) co_await waitUnscaled(delay);
    for (const auto& c : object().components())
        if (auto* g = dynamic_cast<Graphic*>(c.get())) g->crossFadeAlpha(to, seconds, true);
}

RL_COMPONENT(FadeOnStart, RL_FIELDS(from, to, delay, seconds), RL_RANGE(delay, 0, 3600), RL_RANGE(seconds, 0, 3600))

}  // namespace rl

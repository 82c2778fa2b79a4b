/*
 * Passes the picked clip's name, not the clip itself, to the ClipAnimation beside it, so that
 * component must hold a clip of that name.
 */
#include "engine/animation/play_one_of.h"

#include "engine/base/random.h"
#include "engine/scene/register.h"

namespace rl {

void PlayOneOf::start() {
    auto* animation = getComponent<ClipAnimation>();
    if (!animation || clips.empty()) return;
    const AnimationClipRef& pick = clips[static_cast<std::size_t>(Random::range(0, static_cast<int>(clips.size())))];
    // play() halts every other clip, so this replaces one that has already started automatically.
    if (pick) animation->play(Name(pick->name));
}

RL_COMPONENT(PlayOneOf, RL_FIELDS(clips))

}  // namespace rl

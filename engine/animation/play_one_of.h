#pragma once
// Plays one clip of its list, picked at random, on the clip animation of its object when the
// scene starts: a fallen soldier does not always fall the same way. The pick uses the game's
// seeded random numbers, so a run is still repeatable.
#include <vector>

#include "engine/animation/clip_animation.h"
#include "engine/scene/component.h"

namespace rl {

class PlayOneOf : public Component {
public:
    std::vector<AnimationClipRef> clips;

    void start() override;
};

}  // namespace rl

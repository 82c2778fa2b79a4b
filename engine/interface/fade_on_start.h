#pragma once
// Fades the interface elements of its object in (or out) when the scene starts: titles that
// appear, hints that come after a moment. The elements start at `from` and, `delay` seconds
// later, fade to `to` over `seconds`, all in unscaled time.
#include "engine/scene/component.h"
#include "engine/scene/sequence.h"

namespace rl {

class FadeOnStart : public Component {
public:
    float from = 0;
    float to = 1;
    float delay = 0;
    float seconds = 1;

    void start() override;

private:
    Sequence fade();
};

}  // namespace rl

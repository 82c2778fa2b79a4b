#pragma once
// A spent case thrown out of a gun's port. The gun throws it with a push meant for a much
// heavier body; the case keeps the push's directions but never flies faster than `maxSpeed`
// or spins faster than `maxSpin`, so it tumbles out beside the gun where the player sees it
// rather than vanishing at once.
#include "engine/scene/component.h"

class ShellCase : public rl::Component {
public:
    float maxSpeed = 3;   // metres per second
    float maxSpin = 25;   // radians per second

    void frame() override;
};

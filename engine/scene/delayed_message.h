#pragma once
// Sends an operation by name to an object some time after the scene starts: how scene data says
// "when this animation is over, go on" (the intro's end, a timed hint) without a component of
// its own for every screen.
#include <string>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"

namespace rl {

class DelayedMessage : public Component {
public:
    float seconds = 1;
    ObjectRef target;       // none: its own object
    std::string operation;
    std::string argument;   // passed as a string when not empty
    bool unscaled = false;  // count unscaled time, so a paused game still gets there

    void start() override;

private:
    Sequence send();
};

}  // namespace rl

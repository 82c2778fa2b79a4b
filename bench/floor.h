#pragma once
// The floor beside the engine's frame steps: the same virtual call over the same objects in
// a plain loop, with nothing of the engine around it.
#include <span>

#include "engine/scene/component.h"

namespace rlbench {

// Defined in its own file, where no component class is visible, so that the compiler cannot
// turn the virtual call into a direct one: the engine's own loop cannot either.
void frameAll(std::span<rl::Component* const> components);

}  // namespace rlbench

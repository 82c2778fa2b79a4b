#pragma once
// The retained interface. A canvas draws the interface elements under its object; switching
// the canvas off hides them while the object itself stays active.
#include "engine/component.h"

namespace rl {

class Canvas : public Component {};

}  // namespace rl

#pragma once
// The named axes, buttons and keys of the touch-control input layer.
#include "engine/name.h"

namespace inputs {
// Axes.
inline const rl::Name Horizontal{"Horizontal"};
inline const rl::Name Vertical{"Vertical"};
inline const rl::Name MouseX{"Mouse X"};
inline const rl::Name MouseY{"Mouse Y"};
// Buttons ("Aim" and "Fire1" are axes too).
inline const rl::Name Aim{"Aim"};
inline const rl::Name Fire1{"Fire1"};
inline const rl::Name Crouch{"Crouch"};
inline const rl::Name Jump{"Jump"};
inline const rl::Name Fire2{"Fire2"};
inline const rl::Name Reload{"Reload"};
inline const rl::Name Special{"Special"};
inline const rl::Name ThrowGrenade{"ThrowGrenade"};
inline const rl::Name Melee{"Melee"};
// Keys.
inline const rl::Name KeyC{"C"};
inline const rl::Name KeyP{"P"};
inline const rl::Name KeyEscape{"Escape"};
}  // namespace inputs

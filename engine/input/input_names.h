#pragma once
// The named axes, buttons and keys of the touch-control input layer: the window's keyboard,
// mouse, gamepad and on-screen controls write them, input scripts name them, the game reads
// them.
#include <span>

#include "engine/base/name.h"

namespace rl::inputs {
// Axes.
inline const Name Horizontal{"Horizontal"};
inline const Name Vertical{"Vertical"};
inline const Name MouseX{"Mouse X"};
inline const Name MouseY{"Mouse Y"};
// Buttons ("Aim" and "Fire1" are axes too).
inline const Name Aim{"Aim"};
inline const Name Fire1{"Fire1"};
inline const Name Crouch{"Crouch"};
inline const Name Jump{"Jump"};
inline const Name Fire2{"Fire2"};
inline const Name Reload{"Reload"};
inline const Name Special{"Special"};
inline const Name ThrowGrenade{"ThrowGrenade"};
inline const Name Melee{"Melee"};
inline const Name Enter{"Enter"};  // into or out of a car
// Keys.
inline const Name KeyC{"C"};
inline const Name KeyP{"P"};
inline const Name KeyEscape{"Escape"};

// Every name above by kind, for readers that refuse the names nothing reads (input scripts).
// "Aim" and "Fire1" are axes as well as buttons.
inline std::span<const Name> axisNames() {
    static const Name names[] = {Horizontal, Vertical, MouseX, MouseY, Aim, Fire1};
    return names;
}
inline std::span<const Name> buttonNames() {
    static const Name names[] = {Aim, Fire1, Crouch, Jump, Fire2, Reload, Special, ThrowGrenade, Melee, Enter};
    return names;
}
inline std::span<const Name> keyNames() {
    static const Name names[] = {KeyC, KeyP, KeyEscape};
    return names;
}
}  // namespace rl::inputs

#pragma once
// The names the weapon kit sends, answers and plays, for the guns that work with it.
#include "engine/base/name.h"

namespace weapons {
// The tag the kit finds the player by (pickups, ladders, the grenade rig's inventory).
inline const rl::Name PlayerTag{"Player"};

// Messages the inventory sends to the drawn gun (and its children); none needs a receiver.
inline const rl::Name doRetract{"doRetract"};  // it is being put away
inline const rl::Name doNormal{"doNormal"};    // it has been drawn
inline const rl::Name pickAmmo{"pickAmmo"};    // int: its new reserve after a pickup

// Operations of the rigs, which a gun reaches by message when it shows the rig.
inline const rl::Name throwstuff{"throwstuff"};  // the grenade rig throws
inline const rl::Name melee{"melee"};            // the knife rig swings

// The clips the rigs play; a gun holds back for their length.
inline const rl::Name throwAnim{"throwAnim"};
inline const rl::Name knifeAttack{"knifeAttack"};
}  // namespace weapons

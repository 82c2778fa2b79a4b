#pragma once
// Tags every scene object may carry.
#include "engine/base/name.h"
#include "kits/weapons/weapon_names.h"

namespace tags {
// Actors.
inline const rl::Name& Player = weapons::PlayerTag;  // the weapon kit finds the player by it
inline const rl::Name Target{"Target"};  // the point enemies turn to face
inline const rl::Name Terrorist{"Terrorist"};
inline const rl::Name Vehicle{"Vehicle"};
inline const rl::Name TowerTerrorist{"TowerTerrorist"};
// Surfaces and targets struck by bullets.
inline const rl::Name Barrel{"Barrel"};
inline const rl::Name Desert{"Desert"};
inline const rl::Name Untagged{"Untagged"};
inline const rl::Name Concrete{"Concrete"};
inline const rl::Name nodecal{"nodecal"};
inline const rl::Name Metal{"Metal"};
inline const rl::Name Wood{"Wood"};
inline const rl::Name water{"water"};
inline const rl::Name Glass{"Glass"};
inline const rl::Name flesh{"flesh"};
}  // namespace tags

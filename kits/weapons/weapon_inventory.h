#pragma once
// The weapon inventory on the player: which weapons are held and which is drawn. For now it
// carries the hide-weapons flag that the movement controller raises on a ladder.
#include "engine/component.h"

class WeaponInventory : public rl::Component {
public:
    // True asks the inventory to put the current weapon away; false brings it back.
    bool hideWeapons = false;
};

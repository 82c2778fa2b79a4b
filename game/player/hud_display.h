#pragma once
// The heads-up display's gauges beside the numbers the player and the guns write: the health
// bar (its fill and colour), the drawn weapon's icon and name, the grenade count, and a marker
// at the top of the screen that turns toward the nearest enemy the level still counts, with
// its distance. It also tells the on-screen controls which actions there are now (no knife
// button with the rifle drawn, no grenade button with none left, nothing but pause once the
// player is dead, nothing of the guns' while the player drives). In a level with a live
// GamePlayGUI its health bar and switch button step aside for the display's own.
#include <string>
#include <vector>

#include "engine/content/sprites.h"
#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class WeaponInventory;

class HudDisplay : public rl::Component {
public:
    rl::Ref<WeaponInventory> inventory;
    rl::Ref<rl::Image> healthBar;          // filled by the player's hit points out of 100
    rl::Ref<rl::Image> weaponIcon;         // shows the drawn weapon's icon
    rl::Ref<rl::Text> weaponName;
    rl::Ref<rl::Text> grenadeCount;
    std::vector<std::string> weaponNames;  // per weapon of the inventory, in its order
    std::vector<rl::SpriteName> weaponIcons;
    rl::ObjectRef marker;                  // turned about z to point at the target
    rl::Ref<rl::Text> markerDistance;
    rl::ObjectRef eye;                     // whose heading the marker is relative to

    void lateFrame() override;
    void onDestroy() override;

private:
    void showWeapon();
    void pointMarker();
    void offerActions();
    void stepAsidePanels();
    void showHealthGroup(bool shown);
    void makeRoomForDisplay(bool room);
    static constexpr float kRoomForDisplay = 70;             // reference rows
    static constexpr rl::Vec2 kTopRightFrom{900, 120};       // the corner the readouts sit in
    bool hiddenForPanel_ = false;
    bool healthShown_ = true;
    bool roomMade_ = false;
};

#pragma once
// The weapon inventory on the player: the weapons held and the one drawn, switching between
// them, putting the drawn one away on a ladder, the crosshair, the clip and reserve counts on
// the heads-up display, each weapon's reserve count, the grenades and the may-switch flag.
//
// Switching: "doRetract" goes to the drawn gun (and its children), the gun is switched off
// 0.5 s later and the next one is switched on and told "doNormal". On a ladder (hideWeapons
// set) the gun is switched off 0.15 s after "doRetract" and brought back with "doNormal" when
// the flag clears. None of the messages needs a receiver.
#include <vector>

#include "engine/interface/gui.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"

class WeaponInventory : public rl::Component {
public:
    static constexpr float kSwitchDelay = 0.5f;  // "doRetract" to switched off, between weapons
    static constexpr float kHideDelay = 0.15f;   // the same when putting a gun away for a ladder

    std::vector<rl::ObjectRef> weapons;  // the gun objects, in switching order
    int currentWeapon = 0;               // the drawn one; the others start switched off
    rl::ObjectRef crosshair;
    rl::Ref<rl::Text> clipText;  // rounds in the drawn gun's clip
    rl::Ref<rl::Text> ammoText;  // the drawn gun's reserve
    int grenades = 3;
    // True asks the inventory to put the current weapon away; false brings it back.
    bool hideWeapons = false;
    // Something else switches the weapons by showing and hiding them (a level's heads-up
    // display): the inventory's own switching steps aside and its drawn weapon follows
    // whichever of its list is active, so the clip and reserve counts are that one's.
    bool switchedElsewhere = false;

    void start() override;
    void frame() override;
    void describeState(nlohmann::json& out) const override;

    // --- what the guns use ---
    void showCrosshair(bool shown);
    // Adds to / sets the reserve count of the drawn weapon (an empty list is first made with
    // one zero entry per weapon).
    void addAmmo(int amount);
    void setAmmo(int amount);
    int ammoCount(int weapon) const;
    int clipCount = 0;            // shown on the heads-up display; the drawn gun writes it each frame
    float lastThrowTime = -1;     // time since the level loaded of the last grenade throw
    bool canSwitch = true;        // cleared while a gun reloads

    // --- switching and pickups ---
    // Draws weapon `index` (ignored while switching, while the may-switch flag is clear, on a
    // ladder, or for the weapon already drawn or one that does not exist).
    void switchTo(int index);
    void SwitchWeapon();  // the next weapon in order; reached by name (an on-screen button)
    // Ammunition for weapon `index`: its reserve grows by `amount`; a drawn gun is told its
    // new total by "pickAmmo".
    void pickAmmo(int index, int amount);
    rl::SceneObject* drawnWeapon() const;
    bool switching() const { return switching_; }
    bool weaponHidden() const { return hidden_; }

private:
    rl::Sequence switchSequence(int to);
    rl::Sequence hideSequence();
    void ensureCounts();
    void followActiveWeapon();
    void bringOut(int index);
    std::vector<int> ammoCounts_;
    bool switching_ = false;
    bool hidden_ = false;
};

#pragma once
// Keeps six named soldiers of a level alive: as soon as a slot's soldier is gone (no active
// object bears its plain or "(Clone)" name) a replacement is scheduled, and 7 s later it is
// spawned from the slot's template at a random whole-number spot inside the slot's rectangle
// of the ground plane, at the template's own height. There is no limit on replacements.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"

class SoldierInstantiate : public rl::Component {
public:
    // The soldier templates of slots 1 to 6 ("PatrolSoldier1", "PatrolSoldier2",
    // "WanderSoldier1" ... "WanderSoldier4").
    rl::PrefabRef solider1, solider2, solider3, solider4, solider5, solider6;

    void frame() override;

    // Spawn the replacement of one slot; run by name, instantiateTimeDelay after the loss.
    void InstantiateFirstSolider();
    void InstantiateSecondSolider();
    void InstantiateThirdSolider();
    void InstantiateForthSolider();
    void InstantiateFifthSolider();
    void InstantiateSixthSolider();

    // Whether slot 1..6 has a replacement scheduled and not yet spawned.
    bool scheduled(int slot) const;

private:
    void spawn(int slot);
    static bool SoldierInstantiate::*flag(int slot);
    const rl::PrefabRef& soldier(int slot) const;

    bool firstSoldier = false, secondSoldier = false, thirdSoldier = false, forthSoldier = false, fifthSoldier = false,
         sixthSoldier = false;
    float instantiateTimeDelay = 7;
    // The last replacement of each slot: it counts as the slot's soldier whatever the
    // template's name, so a template named otherwise does not spawn a copy every 7 s.
    rl::ObjectRef spawned[6];
};

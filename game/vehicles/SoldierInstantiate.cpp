#include "game/vehicles/SoldierInstantiate.h"

#include <array>
#include <string>

#include "engine/base/errors.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/random_range.h"

namespace {

struct Slot {
    std::string name;   // the soldier placed in the scene
    std::string clone;  // its replacements
    rl::Name operation;
    int x0, x1, z0, z1;  // whole-number ranges: the first bound in, the second out
};

const std::array<Slot, 6>& slots() {
    static const std::array<Slot, 6> table = [] {
        auto slot = [](std::string name, const char* operation, int x0, int x1, int z0, int z1) {
            return Slot{name, name + "(Clone)", rl::Name(operation), x0, x1, z0, z1};
        };
        return std::array<Slot, 6>{
            slot(objects::PatrolSoldier1, "InstantiateFirstSolider", -77, -87, -118, -128),
            slot(objects::PatrolSoldier2, "InstantiateSecondSolider", -26, -36, -81, -91),
            slot(objects::WanderSoldier(1), "InstantiateThirdSolider", -93, -103, -114, -124),
            slot(objects::WanderSoldier(2), "InstantiateForthSolider", -113, -133, -70, -80),
            slot(objects::WanderSoldier(3), "InstantiateFifthSolider", -26, -36, -120, -130),
            slot(objects::WanderSoldier(4), "InstantiateSixthSolider", -69, -83, -90, -110),
        };
    }();
    return table;
}

}  // namespace

bool SoldierInstantiate::*SoldierInstantiate::flag(int slot) {
    static constexpr bool SoldierInstantiate::*flags[6] = {
        &SoldierInstantiate::firstSoldier, &SoldierInstantiate::secondSoldier, &SoldierInstantiate::thirdSoldier,
        &SoldierInstantiate::forthSoldier, &SoldierInstantiate::fifthSoldier,  &SoldierInstantiate::sixthSoldier};
    return flags[slot];
}

const rl::PrefabRef& SoldierInstantiate::soldier(int slot) const {
    const rl::PrefabRef* templates[6] = {&solider1, &solider2, &solider3, &solider4, &solider5, &solider6};
    return *templates[slot];
}

bool SoldierInstantiate::scheduled(int slot) const {
    return slot >= 1 && slot <= 6 && this->*flag(slot - 1);
}

// Each slot: present (an active soldier of its names, or its last replacement) -> gone
// (flag set, the slot's operation scheduled in 7 s) -> replacement spawned (flag cleared) ->
// present again. A slot with a replacement on the way schedules nothing more.
void SoldierInstantiate::frame() {
    for (int k = 0; k < 6; ++k) {
        const Slot& s = slots()[static_cast<std::size_t>(k)];
        if (rl::findObject(s.name) || rl::findObject(s.clone) || this->*flag(k)) continue;
        if (const rl::SceneObject* last = spawned[k].get(); last && last->activeInHierarchy()) continue;
        this->*flag(k) = true;
        invoke(s.operation, instantiateTimeDelay);
    }
}

void SoldierInstantiate::spawn(int slot) {
    const Slot& s = slots()[static_cast<std::size_t>(slot)];
    const float x = static_cast<float>(randomRange(s.x0, s.x1));
    const float z = static_cast<float>(randomRange(s.z0, s.z1));
    // A slot without a template ends here, its flag left set: one error line, and the slot
    // stays empty instead of trying again every 7 s.
    const rl::PrefabRef& prefab = soldier(slot);
    if (!prefab) throw rl::MissingReference(fmt::format("solider{} is not set", slot + 1));
    const float y = prefab->root->position.y;
    spawned[slot] = &rl::activeScene().instantiate(*prefab, {x, y, z}, rl::kIdentity);
    this->*flag(slot) = false;
}

void SoldierInstantiate::InstantiateFirstSolider() { spawn(0); }
void SoldierInstantiate::InstantiateSecondSolider() { spawn(1); }
void SoldierInstantiate::InstantiateThirdSolider() { spawn(2); }
void SoldierInstantiate::InstantiateForthSolider() { spawn(3); }
void SoldierInstantiate::InstantiateFifthSolider() { spawn(4); }
void SoldierInstantiate::InstantiateSixthSolider() { spawn(5); }

RL_COMPONENT(SoldierInstantiate, RL_FIELDS(solider1, solider2, solider3, solider4, solider5, solider6),
             RL_OPERATIONS(InstantiateFirstSolider, InstantiateSecondSolider, InstantiateThirdSolider,
                           InstantiateForthSolider, InstantiateFifthSolider, InstantiateSixthSolider))

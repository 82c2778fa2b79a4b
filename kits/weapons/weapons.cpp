#include "engine/physics.h"
#include "engine/register.h"
#include "kits/weapons/ladder_volume.h"
#include "kits/weapons/weapon_inventory.h"

namespace {
const rl::Name kPlayer{"Player"};
}

rl::Vec3 LadderVolume::pointAtHeight(rl::Vec3 at) const {
    const rl::Vec3 b = bottom->position(), t = top->position();
    const float span = t.y - b.y;
    const float f = span != 0 ? rl::clamp01((at.y - b.y) / span) : 0.0f;
    return b + (t - b) * f;
}

void LadderVolume::tell(bool inside) {
    rl::SceneObject* o = climber_.get();
    if (!o) return;
    const rl::Vec3 b = bottom->position(), t = top->position();
    for (auto* climber : o->getComponents<LadderClimber>())
        climber->ladderChanged(inside, pointAtHeight(o->position()), -object().forward(), rl::normalizeSafe(t - b));
}

void LadderVolume::frame() {
    if (climber_.get()) tell(true);
}

void LadderVolume::triggerEnter(rl::Collider& other) {
    if (!other.object().compareTag(kPlayer) || other.object().getComponents<LadderClimber>().empty()) return;
    climber_ = &other.object();
    tell(true);
}

void LadderVolume::triggerExit(rl::Collider& other) {
    if (climber_.get() != &other.object()) return;
    tell(false);
    climber_.reset();
}

void LadderVolume::onDisable() {
    tell(false);
    climber_.reset();
}

RL_COMPONENT(WeaponInventory, RL_FIELDS(hideWeapons))
RL_COMPONENT(LadderVolume, RL_FIELDS(bottom, top))

#include "kits/sniper/hit_zone.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"

void HitZoneTarget::losePoints(const damage::Hit& hit) {
    // Wide arithmetic: a huge strike must not wrap round into a heal.
    const double left = static_cast<double>(hitPoints) - hit.amount;
    hitPoints = static_cast<int>(std::clamp<double>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void HitZoneTarget::falling(const damage::Hit&) {
    rl::Log::debug("Hit-zone target \"{}\" is down", object().name());
    // Switch off the zones first, so nothing later in this frame strikes the fallen target.
    auto switchOffZones = [&](auto& self, rl::SceneObject& o) -> void {
        for (HitZone* zone : o.getComponents<HitZone>()) {
            if (zone->target.get() != this) continue;
            for (rl::Collider* c : o.getComponents<rl::Collider>()) c->setEnabled(false);
        }
        for (rl::SceneObject* child : o.children()) self(self, *child);
    };
    switchOffZones(switchOffZones, object());
    if (!deathMessage.empty()) object().sendMessage(rl::Name(deathMessage), {}, rl::Receiver::Optional);
}

int HitZone::pointsFor(int damage) const {
    const double points = std::round(static_cast<double>(damage) * static_cast<double>(multiplier));
    if (std::isnan(points)) return 0;  // a multiplier that is not a number takes nothing
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(points, lo, hi));
}

RL_COMPONENT(HitZoneTarget, RL_FIELDS(hitPoints, body, bodyLifeTime, deathMessage), RL_RANGE(hitPoints, 0, 1000000),
             RL_RANGE(bodyLifeTime, 0, 3600))
RL_COMPONENT(HitZone, RL_FIELDS(target, multiplier))

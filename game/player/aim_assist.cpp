#include "game/player/aim_assist.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/pressables.h"
#include "engine/scene/preferences.h"
#include "engine/scene/register.h"
#include "game/core/preference_keys.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"
#include "game/player/RayFirer.h"

namespace {

// More than this in one frame is no walk but a jump (a respawn, a soldier placed anew): the
// view does not chase it.
constexpr float kLargestDrift = 10;

// Where a direction points: its yaw (degrees to the right of +Z) and its elevation (up).
rl::Vec2 bearingOf(rl::Vec3 d) {
    return {std::atan2(d.x, d.z) * rl::kRadToDeg, std::atan2(d.y, std::hypot(d.x, d.z)) * rl::kRadToDeg};
}

bool isSoldier(const rl::SceneObject& o) { return o.tag() == tags::Terrorist || o.tag() == tags::TowerTerrorist; }

// The soldier a struck collider belongs to: its own object or the nearest tagged ancestor (a
// head or limb zone hangs under the soldier).
rl::SceneObject* soldierOf(rl::SceneObject& struck) {
    for (rl::SceneObject* o = &struck; o; o = o->parent())
        if (isSoldier(*o)) return o;
    return nullptr;
}

// The box around every solid collider of `o` and what hangs under it.
void growBounds(const rl::SceneObject& o, rl::Vec3& lo, rl::Vec3& hi, bool& any) {
    for (const auto& c : o.components()) {
        const auto* collider = dynamic_cast<const rl::Collider*>(c.get());
        if (!collider || collider->isTrigger || !collider->inWorld()) continue;
        const rl::Bounds b = collider->bounds();
        lo = any ? glm::min(lo, b.min()) : b.min();
        hi = any ? glm::max(hi, b.max()) : b.max();
        any = true;
    }
    for (const rl::SceneObject* child : o.children()) growBounds(*child, lo, hi, any);
}

// His body's centre: the middle of his colliders (his object's place if he has none left).
rl::Vec3 bodyCentre(const rl::SceneObject& soldier) {
    rl::Vec3 lo{0.0f}, hi{0.0f};
    bool any = false;
    growBounds(soldier, lo, hi, any);
    return any ? 0.5f * (lo + hi) : soldier.position();
}

}  // namespace

bool AimAssist::wanted(const rl::Preferences& prefs, const rl::Input& input) {
    if (prefs.hasKey(prefkeys::AimAssist)) return prefs.getInt(prefkeys::AimAssist, 0) != 0;
    return input.lookSource() == rl::LookSource::Touch;
}

void AimAssist::start() {
    // The guns' own rule of what stops a shot is the rule of what hides a soldier.
    if (const auto* gun = object().getComponentInChildren<RayFirer>(true)) mask = gun->mask;
}

void AimAssist::onDisable() {
    soldier_ = nullptr;
    steer_ = {};
}

rl::SceneObject* AimAssist::soldierUnderCrosshair() {
    rl::Engine& engine = rl::Engine::current();
    if (!wanted(engine.preferences(), engine.input())) return nullptr;
    if (LevelLogic::playerHealth <= 0 || LevelLogic::gamePaused) return nullptr;
    if (const LevelLogic* hub = LevelLogic::intance.get(); hub && (hub->levelComplete || hub->gameOver)) return nullptr;
    const rl::SceneObject& eye = object();
    rl::RaycastHit hit;
    if (!rl::Physics::raycast(eye.position(), eye.forward(), &hit, range, static_cast<std::uint32_t>(mask))) return nullptr;
    rl::SceneObject* soldier = soldierOf(hit.object());
    // Last, as it walks the interface: only asked when there is a soldier to help with.
    if (!soldier || rl::menuShowing(engine.scene())) return nullptr;
    return soldier;
}

const AimAssist::Steer& AimAssist::steer() {
    const std::int64_t now = rl::gameClock().frameCount();
    if (steeredFrame_ == now) return steer_;
    steeredFrame_ = now;
    steer_ = {};
    rl::SceneObject* soldier = isActiveAndEnabled() ? soldierUnderCrosshair() : nullptr;
    if (!soldier) {
        soldier_ = nullptr;
        return steer_;
    }
    steer_.rate = slowdown;
    const rl::Vec2 centre = bearingOf(bodyCentre(*soldier) - object().position());
    // His motion across the view since last frame, from his walk or the player's: the view's
    // own turning does not move him here, so the assist never feeds on itself.
    if (soldier_.get() == soldier) {
        const rl::Vec2 drift{rl::deltaAngle(lastBearing_.x, centre.x), centre.y - lastBearing_.y};
        const float moved = glm::length(drift);
        if (moved > 0 && moved < kLargestDrift) {
            rl::Vec2 turn = follow * drift;
            const rl::Vec2 view = bearingOf(object().forward());
            const rl::Vec2 towardCentre = rl::Vec2{rl::deltaAngle(view.x, centre.x), centre.y - view.y} - turn;
            const float reach = pull * moved, off = glm::length(towardCentre);
            turn += off <= reach ? towardCentre : towardCentre * (reach / off);
            steer_.yaw = turn.x;
            steer_.pitch = turn.y;
        }
    }
    soldier_ = soldier;
    lastBearing_ = centre;
    return steer_;
}

RL_COMPONENT(AimAssist, RL_FIELDS(slowdown, follow, pull, range, mask))

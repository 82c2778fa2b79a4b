/*
 * Freezes a vehicle on entry and releases it by a delayed call. The entry climbs from the part to
 * the root, queues that root and schedules one release, which takes the oldest root from the
 * queue.
 */
#include "game/vehicles/VehicleTrigger.h"

#include <string>

#include "engine/base/log.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/tags.h"

void VehicleTrigger::warnOnce(const std::string& why) {
    // One flag serves both warnings: after either, the other stays silent too.
    if (warned_) return;
    warned_ = true;
    rl::Log::warn("\"{}\" VehicleTrigger: {}", object().name(), why);
}

rl::Rigidbody* VehicleTrigger::bodyOf(rl::SceneObject& root) {
    auto* body = root.getComponent<rl::Rigidbody>();
    if (!body) warnOnce(fmt::format("the vehicle root \"{}\" has no rigid body; it is not held", root.name()));
    return body;
}

void VehicleTrigger::triggerEnter(rl::Collider& other) {
    rl::SceneObject& part = other.object();
    if (part.name() != objects::LandRover_1) return;
    rl::SceneObject* root = &part;
    // Stops early at a null parent; with exactly nine ancestors the topmost is the root.
    for (int level = 0; level < kRootLevels && root; ++level) root = root->parent();
    // A vehicle built otherwise is left to drive on, rather than freezing some other ancestor.
    if (!root) {
        warnOnce(fmt::format("\"{}\" has fewer than {} ancestors; no vehicle root to hold", part.name(), kRootLevels));
        return;
    }
    parentObject = root;
    rl::Rigidbody* body = bodyOf(*root);
    if (!body) return;
    body->setKinematic(true);
    // Queued only once frozen, together with its call; the delay is constant, so the front belongs
    // to the call now due.
    waiting_.emplace_back(root);
    invoke(operations::StartVechileMoving, kStopTime);
}

void VehicleTrigger::StartVechileMoving() {
    if (waiting_.empty()) return;
    rl::SceneObject* root = waiting_.front().get();
    // Removed before the checks, so a lost vehicle still uses up its turn.
    waiting_.pop_front();
    // Gone, or blown up while it waited (the barrel clears the root's tag): it stays a wreck.
    if (!root || root->tag() == tags::Untagged) return;
    if (auto* body = root->getComponent<rl::Rigidbody>()) body->setKinematic(false);
}

RL_COMPONENT(VehicleTrigger, RL_OPERATIONS(StartVechileMoving))

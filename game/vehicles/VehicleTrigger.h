#pragma once
// A stop point on a vehicle's path. When the part named "LandRover_1" of a vehicle enters the
// volume, the vehicle root nine levels above it is frozen (its rigid body made kinematic) and
// released 3 s later, unless it was blown up meanwhile (its root's tag cleared to
// "Untagged"). Every entry stops the vehicle again; any other collider passes untouched.
#include <deque>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace rl {
class Rigidbody;
}

class VehicleTrigger : public rl::Component {
public:
    static constexpr int kRootLevels = 9;   // from "LandRover_1" up to the vehicle root
    static constexpr float kStopTime = 3;  // seconds of game time

    void triggerEnter(rl::Collider& other) override;
    // Run by name kStopTime after an entry: releases the vehicle of that entry.
    void StartVechileMoving();

private:
    rl::Rigidbody* bodyOf(rl::SceneObject& root);
    void warnOnce(const std::string& why);

    rl::ObjectRef parentObject;  // the root of the vehicle that last entered
    // Roots waiting for their release, oldest first: a second vehicle arriving within the
    // 3 s must not take the first one's release and leave it frozen for good.
    std::deque<rl::ObjectRef> waiting_;
    bool warned_ = false;
};

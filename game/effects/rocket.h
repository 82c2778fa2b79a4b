#pragma once
// The launcher's rocket: it flies straight along its nose at `speed` with a little drop, sweeps
// the path it covers each frame so that no frame rate lets it pass through anything, leaves a
// smoke puff every `trailSpacing` metres, and bursts on the first collider it meets that is
// not the player's. A rocket that meets nothing is removed after `lifetime` seconds.
//
// The blast follows the explosives' rules: the explosion template's own push (explosionForce),
// "BulletHit" 100 to every soldier in reach (the grenade's strike), and for vehicles the
// barrel's wreck that the sniper bullet sets off, counted off once. A vehicle with armour
// (VehicleArmour) takes that many rockets, struck or in reach, before it is wrecked.
#include <vector>

#include "engine/content/scene_file.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/sound/audio.h"

class Rocket : public rl::Component {
public:
    float speed = 45;           // metres per second along the nose at launch
    float drop = 1.5f;          // metres per second squared, downwards
    float lifetime = 6;         // seconds before a rocket that met nothing is removed
    float radius = 5;           // reach of the blast's strike on soldiers and vehicles
    float damage = 100;         // "BulletHit" to each soldier in reach
    rl::PrefabRef explosion;    // left where it bursts; pushes and cleans up after itself
    rl::ObjectRef trail;        // an inactive smoke puff, copied along the path
    float trailSpacing = 1;     // metres between puffs
    rl::Ref<rl::AudioSource> flightAudio;
    rl::AudioClipRef flightSound;

    // Set by the launcher: colliders of this object and everything under it are never struck.
    rl::ObjectRef owner;

    void start() override;
    void frame() override;

    bool burst() const { return burst_; }
    rl::Vec3 burstPoint() const { return burstPoint_; }
    rl::Vec3 velocity() const { return velocity_; }

private:
    bool ours(const rl::SceneObject& struck) const;
    void leaveSmoke(rl::Vec3 from, rl::Vec3 to);
    void explode(rl::Vec3 point, const rl::RaycastHit* struck);

    rl::Vec3 velocity_{0.0f};
    float age_ = 0;
    float toNextPuff_ = 0;  // metres of path until the next puff
    bool burst_ = false;
    rl::Vec3 burstPoint_{0.0f};
};

// Armour of a vehicle against rockets: how many it takes before it is wrecked. A vehicle without
// it goes at the first.
class VehicleArmour : public rl::Component {
public:
    int rockets = 1;

    // One rocket struck or burst in reach: true when this one wrecks the vehicle.
    bool takeRocket() { return ++taken_ >= rockets; }
    int taken() const { return taken_; }

private:
    int taken_ = 0;
};

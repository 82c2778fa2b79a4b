#include "game/effects/rocket.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/required.h"
#include "game/core/tags.h"
#include "game/effects/Explosives.h"
#include "game/effects/SniperBulletStrike.h"
#include "game/player/hit_feedback.h"

namespace {

// The vehicle a collider belongs to: its nearest ancestor (or itself) still tagged "Vehicle".
// A wreck is untagged, so it is never found again.
rl::SceneObject* vehicleOf(rl::SceneObject& o) {
    for (rl::SceneObject* at = &o; at; at = at->parent())
        if (at->compareTag(tags::Vehicle)) return at;
    return nullptr;
}

template <class T> void addOnce(std::vector<T*>& list, T* item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void Rocket::start() {
    velocity_ = object().forward() * speed;
    toNextPuff_ = 0;
    if (rl::AudioSource* voice = flightAudio.get(); voice && flightSound) {
        voice->clip = flightSound;
        voice->loop = true;
        voice->spatialBlend = 1;
        voice->play();
    }
}

bool Rocket::ours(const rl::SceneObject& struck) const {
    if (struck.compareTag(tags::Player)) return true;
    const rl::SceneObject* shooter = owner.get();
    return shooter && (&struck == shooter || struck.isChildOf(*shooter));
}

void Rocket::frame() {
    if (burst_) return;
    const float dt = rl::gameClock().deltaTime();
    if (dt <= 0) return;
    rl::SceneObject& self = object();
    const rl::Vec3 from = self.position();
    // Constant acceleration, stepped exactly: the path is the same parabola at any frame rate.
    const rl::Vec3 gravity(0, -drop, 0);
    const rl::Vec3 to = from + velocity_ * dt + 0.5f * gravity * dt * dt;
    velocity_ += gravity * dt;

    // The whole stretch covered this frame is swept, so a fast rocket at a low frame rate cannot
    // pass through a wall between two frames.
    const rl::Vec3 path = to - from;
    const float length = glm::length(path);
    if (length > 0) {
        for (const rl::RaycastHit& hit : rl::Physics::raycastAll(from, path / length, length)) {
            if (ours(hit.object())) continue;
            leaveSmoke(from, hit.point);
            explode(hit.point, &hit);
            return;
        }
    }
    leaveSmoke(from, to);
    self.setPosition(to);
    if (glm::length(velocity_) > 0) self.setForward(velocity_);

    age_ += dt;
    if (age_ >= lifetime) {
        burst_ = true;  // gone quietly: nothing struck
        rl::activeScene().destroy(self);
    }
}

// Puffs at fixed distances along the path, whatever the frame rate cuts it into.
void Rocket::leaveSmoke(rl::Vec3 from, rl::Vec3 to) {
    const rl::SceneObject* puff = trail.get();
    if (!puff) return;  // no trail wanted
    const float spacing = std::max(trailSpacing, 0.05f);
    const rl::Vec3 path = to - from;
    const float length = glm::length(path);
    if (length <= 0) return;
    const rl::Vec3 along = path / length;
    rl::Scene& scene = rl::activeScene();
    for (float at = toNextPuff_; at <= length; at += spacing) {
        rl::SceneObject& copy = scene.instantiate(*puff, from + along * at, rl::kIdentity);
        copy.setActive(true);
        toNextPuff_ = at + spacing;
    }
    toNextPuff_ -= length;
}

void Rocket::explode(rl::Vec3 point, const rl::RaycastHit* struck) {
    burst_ = true;
    burstPoint_ = point;
    rl::Scene& scene = rl::activeScene();
    rl::SceneObject& self = object();
    self.setPosition(point);
    // The template's explosionForce pushes every body in reach and removes the blast later.
    scene.instantiate(required(explosion, *this, "explosion"), point, self.rotation());
    scene.destroy(self);

    std::vector<rl::SceneObject*> soldiers;
    std::vector<rl::SceneObject*> vehicles;
    if (struck) {
        rl::SceneObject& hitObject = struck->object();
        if (hitObject.compareTag(tags::Terrorist)) addOnce(soldiers, &hitObject);
        addOnce(vehicles, vehicleOf(hitObject));
    }
    for (rl::Collider* collider : rl::Physics::overlapSphere(point, radius)) {
        rl::SceneObject& o = collider->object();
        if (ours(o)) continue;
        if (o.compareTag(tags::Terrorist)) addOnce(soldiers, &o);
        addOnce(vehicles, vehicleOf(o));
    }

    // The grenade's strike on each soldier in reach, once however many colliders he has.
    const int amount = static_cast<int>(std::lround(damage));
    for (rl::SceneObject* soldier : soldiers) {
        HitFeedback::Strike told(*soldier);
        soldier->sendMessage(messages::BulletHit, amount);
        told.done();
    }

    for (rl::SceneObject* vehicle : vehicles) {
        if (!vehicle->compareTag(tags::Vehicle)) continue;  // wrecked by an earlier step
        if (auto* armour = vehicle->getComponent<VehicleArmour>(); armour && !armour->takeRocket()) continue;
        HitBarrel* barrel = vehicle->getComponentInChildren<HitBarrel>();
        if (!barrel || !barrel->object().compareTag(tags::Barrel)) {
            rl::Log::warn("\"{}\": a vehicle without an armed HitBarrel cannot be wrecked", vehicle->name());
            continue;
        }
        rl::RaycastHit hit;
        hit.collider = barrel->object().getComponent<rl::Collider>();
        hit.point = point;
        hit.normal = struck ? struck->normal : rl::Vec3(0, 1, 0);
        if (!hit.collider) {
            rl::Log::warn("\"{}\": its barrel has no collider", vehicle->name());
            continue;
        }
        hit.distance = glm::length(point - barrel->object().position());
        SniperBulletStrike::wreckVehicle(hit);
    }
}

RL_COMPONENT(Rocket, RL_FIELDS(speed, drop, lifetime, radius, damage, explosion, trail, trailSpacing, flightAudio, flightSound),
             RL_RANGE(speed, 0, 1000), RL_RANGE(lifetime, 0, 600), RL_RANGE(radius, 0, 1000), RL_RANGE(damage, 0, 1000000),
             RL_RANGE(trailSpacing, 0.05, 1000))
RL_COMPONENT(VehicleArmour, RL_FIELDS(rockets))

/*
 * Flies a bullet frame by frame and deals out its strikes. The first frame() takes the launch
 * state from the object's pose; each later step goes through fly(), which advances the flight, ray
 * casts the segment and gives each new hit to the handler, or to impact() when there is none.
 * forecast() runs the same flight math and strike filter on copies, so it leaves the real flight
 * alone. Once `spent_` is set, frame() does nothing more.
 */
#include "kits/sniper/sniper_bullet.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "engine/scene/scene.h"
#include "kits/sniper/bullet_camera.h"
#include "kits/sniper/bullet_manager.h"
#include "kits/sniper/bullet_strike.h"
#include "kits/sniper/hit_zone.h"

namespace {
// The look-ahead flies in steps of this much flight time; the flight math is exact for any
// step, so only the tested segments differ from the real frames (by a few millimetres).
constexpr float kLookAheadStep = 1.0f / 30;
// However slow a bullet is, its look-ahead ends after this much flight.
constexpr float kLookAheadLongest = 30;
}  // namespace

// Gravity and wind are solved apart and added up at the end. With wind 10, drift 0 and response
// 0.5, a step of 1 second leaves a drift of about 3.93 and moves the bullet about 2.13 downwind. A
// response of 0 or less keeps the drift as it is.
SniperBullet::Flight SniperBullet::Flight::advanced(float seconds, rl::Vec3 gravity, rl::Vec3 windVelocity,
                                                    float response) const {
    const float h = seconds;
    Flight next = *this;
    next.launch = launch + gravity * h;
    rl::Vec3 drifted = drift * h;
    if (response > 0) {
        // d(t) = W + (d0 - W) e^(-k t), integrated over the step.
        const float kept = std::exp(-response * h);
        // expm1 keeps its digits when k h is tiny, as in one short frame; 1 - exp would lose most
        // of them in float.
        const float share = -std::expm1(-response * h) / response;  // (1 - e^(-k h)) / k
        next.drift = windVelocity + (drift - windVelocity) * kept;
        drifted = windVelocity * h + (drift - windVelocity) * share;
    }
    // Uses the launch velocity from before the step; the half g h^2 term adds what gravity changes
    // during it. Using `next.launch` here would count the drop too often.
    next.position = position + launch * h + 0.5f * gravity * (h * h) + drifted;
    return next;
}

// Without a level wind, the bullet keeps the value its own `wind` field holds.
void SniperBullet::awake() {
    BulletManager& manager = BulletManager::of(object().scene());
    manager_ = manager;
    if (std::optional<rl::Vec3> w = manager.wind()) wind = *w;
    findHandler();
}

void SniperBullet::findHandler() {
    // Again at the launch: a sibling may have been added since the copy was made.
    handler_ = object().getComponent<BulletStrikeHandler>();
    // The handler interface is not a component, so the cast reaches the component side of the same
    // object, which a Ref can watch.
    handlerComponent_ = handler_ ? dynamic_cast<rl::Component*>(handler_) : nullptr;
}

void SniperBullet::launch() {
    // Read at the first flight step, not at creation: the gun turns its copy after spawning
    // it, and by now the physics world has every collider where its object is.
    flight_ = now();
    // Set after now() has run: once this is true, now() returns `flight_` instead of reading the
    // pose.
    launched_ = true;
    findHandler();
    if (BulletManager* manager = manager_.get()) manager->launched(*this);
}

void SniperBullet::frame() {
    if (spent_) return;
    if (!launched_) launch();
    const float pace = manager_ ? manager_->flightScale() : 1.0f;
    const float seconds = rl::gameClock().deltaTime() * pace;
    // Written as a negated test so that a NaN time is turned away along with zero and negative
    // ones.
    if (!(seconds > 0)) return;
    fly(seconds);
}

void SniperBullet::onDisable() {
    // Removed (by the gun's lifetime, or anyone) or hidden mid-flight: the flight is over.
    spent_ = true;
    letCameraGo();
}

SniperBullet::Flight SniperBullet::now() const {
    return launched_ ? flight_ : Flight{object().position(), object().forward() * speed, rl::kZero3};
}

// The raw pointer is handed out only while the watched component still exists and is enabled, so
// callers ask again for each strike instead of keeping it.
BulletStrikeHandler* SniperBullet::handler() const {
    const rl::Component* c = handlerComponent_.get();
    return c && c->enabled() ? handler_ : nullptr;
}

rl::Vec3 SniperBullet::gravity() const { return rl::Physics::gravity() * gravityScale; }

// The list of struck colliders is a parameter because fly() passes the bullet's own and forecast()
// a copy that it extends.
bool SniperBullet::strikes(const rl::RaycastHit& hit, const std::vector<rl::Handle>& struck) const {
    if (!hit.collider || !hit.collider->inWorld()) return false;
    const rl::SceneObject& o = hit.object();
    if (&o == &object() || o.isChildOf(object())) return false;
    return std::find(struck.begin(), struck.end(), hit.collider->handle()) == struck.end();
}

void SniperBullet::fly(float seconds) {
    const Flight next = flight_.advanced(seconds, gravity(), wind, windResponse);
    const rl::Vec3 from = flight_.position;
    const rl::Vec3 step = next.position - from;
    float length = glm::length(step);
    // The last step is cut to the distance left: with 1496 of 1500 flown, a step of 6.7 tests and
    // moves only 4.
    const bool last = distance_ + length >= maxDistance;
    if (last) length = std::max(0.0f, maxDistance - distance_);
    const rl::Vec3 to = from + rl::normalizeSafe(step) * length;
    flight_ = next;
    flightTime_ += seconds;
    distance_ += length;
    object().setForward(flight_.velocity());

    BulletCamera* cam = manager_ ? manager_->camera() : nullptr;
    const bool watched = cam && cam->followedBullet() == this;
    if (length > 0) {
        for (const rl::RaycastHit& hit : rl::Physics::raycastAll(from, step, length, mask)) {
            if (!strikes(hit, struck_)) continue;
            // Noted before the strike: a strike that faults must not come round again.
            struck_.push_back(hit.collider->handle());
            object().setPosition(hit.point);
            BulletStrikeHandler* h = handler();
            // Asked before the strike, since the answers are about striking now and the strike
            // itself may change them.
            const bool ending = watched && (cam->awaits(hit.collider) || (h && (h->endsLevel(hit) || h->fells(hit))));
            bool goesOn = false;
            if (h) {
                goesOn = h->strike(hit, *this);
            } else {
                impact(hit);
            }
            if (ending) letCameraGo();
            if (!goesOn) {
                finish();
                return;
            }
        }
    }
    object().setPosition(to);
    if (last) {
        finish();
        return;
    }
    if (watched) cam->ride(*this);
}

// The object lives on until the end of the frame, so `spent_` is what keeps it from flying again.
void SniperBullet::finish() {
    spent_ = true;
    letCameraGo();
    object().scene().destroy(object());
}

void SniperBullet::letCameraGo() {
    BulletManager* manager = manager_.get();
    if (BulletCamera* cam = manager ? manager->camera() : nullptr) cam->release(*this);
}

SniperBullet::Forecast SniperBullet::forecast() const {
    Forecast out;
    const BulletStrikeHandler* h = handler();
    // Without a handler nobody can say what a strike would do, so the forecast stays empty.
    if (!h || spent_) return out;
    const rl::Vec3 g = gravity();
    Flight f = now();
    float flown = distance_, time = flightTime_;
    std::vector<rl::Handle> struck = struck_;
    // At speed 400 with no drop or wind, a step covers 13.3 units, so 1500 units take 113 steps.
    // The time limit ends the loop for a bullet that hardly moves.
    for (int i = 0; i * kLookAheadStep < kLookAheadLongest && flown < maxDistance; ++i) {
        const Flight next = f.advanced(kLookAheadStep, g, wind, windResponse);
        const rl::Vec3 step = next.position - f.position;
        const float full = glm::length(step);
        const float length = std::min(full, maxDistance - flown);
        if (length > 0) {
            for (const rl::RaycastHit& hit : rl::Physics::raycastAll(f.position, step, length, mask)) {
                if (!strikes(hit, struck)) continue;
                struck.push_back(hit.collider->handle());
                const bool ends = h->endsLevel(hit);
                if (ends || h->fells(hit)) {
                    out.endsLevel = ends;
                    out.fells = true;
                    // Divides by the full step, not the shortened one, because the step's time
                    // belongs to its full length: a hit 4 units into 13.3 adds 0.01 seconds.
                    out.flightTime = time + kLookAheadStep * (hit.distance / full);
                    out.point = hit.point;
                    out.collider = hit.collider;
                    return out;
                }
                if (!h->goesOn(hit)) return out;
            }
        }
        flown += length;
        time += kLookAheadStep;
        f = next;
    }
    return out;
}

int SniperBullet::impact(const rl::RaycastHit& hit) {
    if (!hit.collider) return 0;
    bool taken = false;
    int felled = 0;
    const rl::Vec3 along = rl::normalizeSafe(velocity());
    for (HitZone* zone : hit.object().getComponents<HitZone>()) {
        HitZoneTarget* target = zone->target.get();
        if (!zone->enabled() || !target) continue;
        const damage::Hit strike{.amount = static_cast<double>(zone->pointsFor(damage)), .point = hit.point, .direction = along,
                                 .cause = damage::Cause::SniperBullet};
        // Two zones may share a target. With 100 points left, a strike of 150 fells it and counts
        // once; the second zone then finds it down and adds nothing.
        if (target->takeHit(strike)) ++felled;
        // Set even when the target was already down, so a hit on a zone with a target leaves no
        // impact mark.
        taken = true;
    }
    if (taken || !impactEffect) return felled;
    rl::Scene& scene = object().scene();
    rl::SceneObject& mark = scene.instantiate(*impactEffect, hit.point, rl::lookRotation(hit.normal));
    scene.destroy(mark, impactLifeTime);
    return felled;
}

rl::Vec3 SniperBullet::velocity() const { return now().velocity(); }

bool SniperBullet::followed() const {
    const BulletManager* manager = manager_.get();
    const BulletCamera* cam = manager ? manager->camera() : nullptr;
    return cam && cam->followedBullet() == this;
}

bool SniperBullet::spent() const { return spent_; }

RL_COMPONENT(SniperBullet, RL_FIELDS(speed, gravityScale, maxDistance, impactEffect, impactLifeTime, damage, windResponse, wind),
             RL_RANGE(damage, 0, 1000000), RL_RANGE(impactLifeTime, 0, 3600))

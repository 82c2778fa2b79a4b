#pragma once
// Hit-zone targets of the sniper-bullet layer: a target with whole-number hit points, struck
// through hit zones on its body parts (each zone's collider object carries a HitZone naming
// its target and a multiplier: a head zone takes more than a leg).
#include <string>

#include "engine/content/scene_file.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "kits/damage/damage.h"

class HitZoneTarget : public damage::Mortal {
public:
    int hitPoints = 100;
    // Death handling, all optional: `body` is spawned in the target's place (its pose) and
    // the target removed at the end of the frame; the body goes after `bodyLifeTime` seconds
    // (0 or less: it stays). `deathMessage`, when not empty, is sent to the target's object
    // (no receiver needed). In every case the colliders of its zones under its object are
    // switched off, so later shots pass through the fallen target.
    rl::PrefabRef body;
    float bodyLifeTime = 5;
    std::string deathMessage;

    // Takes a strike of `points` (already multiplied by the zone). A target at 0 or less
    // ignores it. Returns true when this strike took the points from 1 or more to 0 or less;
    // the target has then run its death handling. Who struck is told by that answer: the
    // sniper bullet passes it on to its strike handler (see SniperBullet::impact).
    bool strike(int points) { return takeHit({.amount = static_cast<double>(points)}); }
    bool dead() const override { return hitPoints <= 0; }

protected:
    void losePoints(const damage::Hit& hit) override;
    void falling(const damage::Hit& hit) override;
    damage::Remains remains() const override { return {body, bodyLifeTime, body != nullptr}; }
};

class HitZone : public rl::Component {
public:
    rl::Ref<HitZoneTarget> target;
    float multiplier = 1;

    // The points a strike of `damage` takes through this zone: damage times the multiplier,
    // rounded to the nearest whole number (halves away from zero), kept within int range.
    int pointsFor(int damage) const;
};

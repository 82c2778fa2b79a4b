#pragma once
// Hit points and what ends them. Everything in the game that loses hit points — the enemy
// soldiers, the sniper kit's hit-zone targets — is a Mortal: one value describes a hit, one
// function takes it and decides death once, and every fall ends the same way (the fallen one's
// own death steps, a body copy left in its pose, the removal). Each kind keeps its own
// arithmetic: the soldiers count in floats, the hit-zone targets in whole numbers.
#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"

namespace damage {

// What struck. A "BulletHit" message does not say (a ray, the knife or a grenade sent it).
enum class Cause { Unknown, SniperBullet };

// One hit: how many points, where it struck, which way it travelled, what struck. The amount
// is a double so that whole-number strikes of any size arrive exactly.
struct Hit {
    double amount = 0;
    rl::Vec3 point{0.0f};
    rl::Vec3 direction{0.0f};  // zero when not known
    Cause cause = Cause::Unknown;
};

// What a fall leaves behind.
struct Remains {
    rl::PrefabRef body;        // spawned in the fallen one's pose; null for none
    float bodyLifeTime = 0;    // seconds before the body goes; 0 or less: it stays
    bool removeFallen = true;  // the fallen object is removed at the end of the frame
};

class Mortal : public rl::Component {
public:
    // The one road of every hit: unless already dead, the kind's own arithmetic takes the
    // points; the hit that leaves it dead runs the fall. True when this hit felled it.
    bool takeHit(const Hit& hit);
    virtual bool dead() const = 0;

protected:
    virtual void losePoints(const Hit& hit) = 0;
    // The kind's own death steps, first in the fall (counting it off, switching zones off).
    virtual void falling(const Hit& hit) = 0;
    virtual Remains remains() const = 0;

private:
    void fall(const Hit& hit);
};

}  // namespace damage

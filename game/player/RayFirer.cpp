/*
 * Casts a gun's bullet rays and the knife's short ray, and carries out what a hit does. A ray
 * leaves with a random spread, pushes the rigid body it meets, may send messages to what it
 * struck, and can leave an impact mark. Bullets look the mark up by tag in a shared table, with
 * sand as the fallback, while the melee strike chooses between blood and a mark of its own. Both
 * end in placeMark, which sets the copy upright on the surface.
 */
#include "game/player/RayFirer.h"

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"
#include "game/core/names.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/core/soldier_rule.h"
#include "game/core/tags.h"
#include "game/player/hit_feedback.h"

namespace {

// The struck object: the rigid body's object if the collider has one, else its own.
rl::SceneObject& struckObject(const rl::RaycastHit& hit) {
    if (rl::Rigidbody* body = hit.rigidbody()) return body->object();
    return hit.object();
}

// Which impact mark a struck tag gets, and whether it moves with what was struck.
struct MarkRule {
    const rl::Name* tag;
    // A pointer to member, so that one table serves whichever RayFirer fired; shootRay applies it
    // to itself.
    rl::PrefabRef RayFirer::*mark;
    const char* field;
    bool attached;
};
const MarkRule kMarks[] = {
    {&tags::Terrorist, &RayFirer::impactblood, "impactblood", true},  {&tags::Untagged, &RayFirer::impactnormal, "impactnormal", true},
    {&tags::Concrete, &RayFirer::impactconcrete, "impactconcrete", true}, {&tags::nodecal, &RayFirer::impactnodecal, "impactnodecal", true},
    {&tags::Metal, &RayFirer::impactmetal, "impactmetal", true},      {&tags::Wood, &RayFirer::impactwood, "impactwood", true},
    {&tags::water, &RayFirer::impactwater, "impactwater", true},      {&tags::Glass, &RayFirer::impactglass, "impactglass", true},
    {&tags::flesh, &RayFirer::impactblood, "impactblood", false},
};

// The turn of a sand mark: looks only, so it draws from a stream of its own and leaves the
// game's random numbers (the spread of the next shots, a seeded run's outcome) as they were.
int lookTurn() {
    static std::uint32_t state = 0x2545f491u;
    state = state * 1664525u + 1013904223u;
    // The top eight bits, 0 to 255, scale to whole degrees: 0 gives -90, 128 gives 0 and 255 gives
    // 89. The low bits of this kind of generator repeat in short cycles.
    return static_cast<int>(state >> 24) * 180 / 256 - 90;
}

}  // namespace

void RayFirer::shoot() {
    for (int i = 0; i < projectilecount; ++i) shootRay();
}

void RayFirer::shootRay() {
    const rl::SceneObject& self = object();
    const rl::Vec3 forward = self.forward(), right = self.right(), up = self.up();
    // Drawn anew for each ray. The two offsets scale the side and up axes separately, so the
    // spread is a square: at 0.02 a ray is up to 2 units off on either axis 100 units ahead.
    const float a = randomRange(-inaccuracy, inaccuracy);
    const float b = randomRange(-inaccuracy, inaccuracy);
    rl::RaycastHit hit;
    const bool struckSomething =
        rl::Physics::raycast(self.position(), forward + a * right + b * up, &hit, range, static_cast<std::uint32_t>(mask));
    if (rl::Trace::on(rl::TraceKind::Shot)) [[unlikely]] {
        rl::TraceEvent line(rl::TraceKind::Shot);
        line.text("shooter", self.name());
        if (struckSomething) line.text("target", struckObject(hit).name()).point("point", hit.point);
        else line.none("target").none("point");
    }
    if (!struckSomething) return;
    // The push follows the firing point's forward direction, not the spread direction of this ray.
    if (rl::Rigidbody* body = hit.rigidbody()) body->addForceAtPosition(forward * force, hit.point);

    rl::SceneObject& struck = struckObject(hit);
    const rl::Name tag = struck.tag();
    if (tag == tags::Terrorist) {
        const soldierRule::RayHit rule = soldierRule::rayHit();
        // Zero points end the ray here, after the push but before the log line, the feedback, the
        // message and the mark.
        if (rule.points == 0) return;
        rl::Log::info("{}", rule.line);
        HitFeedback::Strike told(hit.object());
        // The tag came from the rigid body's object, but the message goes to the object of the
        // collider that was hit, which may be a different one.
        hit.object().sendMessage(messages::BulletHit, rule.points);
        told.done();
    }
    for (const MarkRule& rule : kMarks)
        if (*rule.tag == tag) return placeMark(required(this->*rule.mark, *this, rule.field), hit, rule.attached ? &struck : nullptr);
    // Sand and every other surface but the actors': a dark puff where the bullet went in.
    if (tag == tags::TowerTerrorist || tag == tags::Player || tag == tags::Target) return;
    // With neither prefab set, such a surface gets no mark.
    if (const rl::PrefabRef& mark = impactsand ? impactsand : impactnodecal) placeMark(*mark, hit, &struck, lookTurn());
}

void RayFirer::meleeStrike() {
    const rl::SceneObject& self = object();
    const rl::Vec3 forward = self.forward(), up = self.up(), right = self.right();
    const float a = randomRange(-0.1f, 0.1f);
    const float b = randomRange(-0.1f, 0.1f);
    rl::RaycastHit hit;
    if (!rl::Physics::raycast(self.position(), forward + a * up + b * right, &hit, 3, static_cast<std::uint32_t>(mask)))
        return;
    if (rl::Rigidbody* body = hit.rigidbody()) body->addForceAtPosition(forward * 500.0f, hit.point);

    rl::SceneObject& struck = struckObject(hit);
    // A handle: a receiver of "Damage" may remove what was struck.
    const rl::ObjectRef struckRef(struck), colliderObject(hit.object());
    struck.sendMessageUpwards(messages::Damage, 50.0f, rl::Receiver::Optional);
    if (!struckRef) return;
    // Read after "Damage" has been handled, so a tag changed by a receiver is the one that decides
    // what follows.
    const rl::Name tag = struck.tag();
    rl::Log::info("{}", tag.str());
    if (tag == tags::Terrorist) {
        // The collider's object can be gone while the body's object still exists, hence its own
        // handle and test.
        if (colliderObject) {
            HitFeedback::Strike told(*colliderObject);
            colliderObject->sendMessage(messages::BulletHit, 30);
            told.done();
        }
        placeMark(required(impactblood, *this, "impactblood"), hit, nullptr);
    } else if (tag == tags::flesh) {
        placeMark(required(impactblood, *this, "impactblood"), hit, nullptr);
    } else {
        placeMark(required(impactmelee, *this, "impactmelee"), hit, struckRef.get());
    }
}

void RayFirer::placeMark(const rl::Prefab& mark, const rl::RaycastHit& hit, rl::SceneObject* attachTo) {
    placeMark(mark, hit, attachTo, randomRange(-90, 90));
}

void RayFirer::placeMark(const rl::Prefab& mark, const rl::RaycastHit& hit, rl::SceneObject* attachTo, int turn) {
    // The right-hand factor applies first: the mark turns about its own up axis, then that axis is
    // tilted onto the surface normal. Swapping the factors would swing the mark off the surface.
    const rl::Quat onSurface = rl::fromToRotation(rl::kUp, hit.normal);
    rl::SceneObject& copy = rl::activeScene().instantiate(mark, hit.point, onSurface * rl::angleAxis(static_cast<float>(turn), rl::kUp));
    if (attachTo) copy.setParent(attachTo, true);
}

RL_COMPONENT(RayFirer, RL_FIELDS(force, range, projectilecount, inaccuracy, mask, impactnormal, impactconcrete, impactwood,
                                 impactblood, impactwater, impactmetal, impactglass, impactmelee, impactnodecal, impactsand))

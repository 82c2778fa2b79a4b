// The character controller's move: collide-and-slide of an upright capsule on Bullet's
// convex sweeps.
//
// One move, in order:
//   1. push the capsule out of anything it overlaps (a body moved into it, a taller capsule);
//      loose bodies lighter than 1 kg never stop or push it;
//   2. the upward part of the motion (ceilings stop it);
//   3. the horizontal part, sliding along what it meets: walkable slopes are followed, while
//      steeper surfaces act as upright walls, so they cannot be climbed;
//   4. if that was blocked, and the controller stands on the ground and is not moving up:
//      the same again lifted by the step offset, kept only if it gets further and lands on
//      walkable ground no higher than the step offset (a stair, a kerb);
//   5. the downward part: walkable ground stops it, steeper surfaces are slid down; then a
//      short look below finds ground the capsule rests on, and a grounded controller that is
//      not moving up keeps to the ground down steps and slopes (up to the step offset).
// Every sweep stops the capsule a skin width short of what it hit, measured along the
// surface's normal, so that the next sweep does not start in contact.
#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/scene/object.h"

namespace rl {

namespace {

constexpr int kMaxSlides = 4;          // surfaces met in one part of a move
constexpr float kMinMove = 1e-5f;      // shorter motions are not swept
constexpr float kMinApproach = 0.1f;   // grazing sweeps back off no more than skin / this
constexpr float kCeilingNormalY = -0.1f;
constexpr float kPenetration = 1e-3f;  // overlaps shallower than this are left alone
constexpr int kDepenetrationPasses = 4;

struct Sweep {
    bool hit = false;
    float distance = 0;  // along the motion, to first contact
    Vec3 normal{0.0f};   // out of the surface, towards the capsule
    Vec3 point{0.0f};
};

// The controller's own object and what hangs under it (its weapons, its camera) never
// block it; neither do triggers.
// Light loose things (a spent case, a grenade on the ground) neither stop nor shove the
// character: a player is not pushed about by his own brass.
constexpr float kLightestBlockingMass = 1;

bool blocks(const btCollisionObject* o, const SceneObject& self) {
    if (!o->hasContactResponse()) return false;
    const Collider::Body* b = PhysicsWorld::Impl::bodyOf(o);
    if (!b) return false;
    const SceneObject& other = b->collider->object();
    if (&other == &self || other.isChildOf(self)) return false;
    const Rigidbody* body = other.getComponent<Rigidbody>();
    return !(body && body->isActiveAndEnabled() && !body->isKinematic && body->mass < kLightestBlockingMass);
}

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const SceneObject* self;
    btVector3 dir;
    float minNormalY;  // surfaces tilted more than this are looked through
    SweepCallback(const btVector3& from, const btVector3& to, const SceneObject& s, const btVector3& d, float minY)
        : ClosestConvexResultCallback(from, to), self(&s), dir(d), minNormalY(minY) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), *self);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A surface we slide along or move away from does not stop us.
        if (n.dot(dir) > -1e-4f || n.y() < minNormalY) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct Overlap {
    Vec3 normal;
    float depth;
};

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* me;
    const SceneObject* self;
    std::vector<Overlap> found;
    OverlapCallback(const btCollisionObject* m, const SceneObject& s) : me(m), self(&s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), *self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() > -kPenetration) return 0;
        // The normal points from the second object towards the first.
        const float sign = a->getCollisionObject() == me ? 1.0f : -1.0f;
        found.push_back({fromBt(cp.m_normalWorldOnB) * sign, -cp.getDistance()});
        return 0;
    }
};

class Mover {
public:
    Mover(PhysicsWorld::Impl& w, Collider::Body& b, const CharacterController& cc)
        : world_(&w), body_(&b), shape_(static_cast<btConvexShape*>(b.shape.get())), self_(&cc.object()),
          skin_(std::max(cc.skinWidth, 0.0f)), cosLimit_(std::cos(std::clamp(cc.slopeLimit, 0.0f, 90.0f) * kDegToRad)) {}

    std::uint8_t flags = CollidedNone;

    bool walkable(Vec3 n) const { return n.y >= cosLimit_ - 1e-4f && n.y > 0; }
    // How far below a resting capsule its ground is found: the skin, seen along the slope.
    float restReach() const { return skin_ / std::max(cosLimit_, 0.1f) + 0.01f; }

    void touch(Vec3 n) {
        if (walkable(n)) flags |= CollidedBelow;
        else if (n.y < kCeilingNormalY) flags |= CollidedAbove;
        else flags |= CollidedSides;
    }

    // The first surface the capsule would meet moving by `delta`; `groundOnly` looks through
    // everything that is not walkable ground.
    Sweep cast(Vec3 from, Vec3 delta, bool groundOnly = false) const {
        Sweep s;
        const float len = glm::length(delta);
        if (len < kMinMove) return s;
        const btVector3 a = toBt(from), b = toBt(from + delta);
        SweepCallback cb(a, b, *self_, toBt(delta / len), groundOnly ? cosLimit_ - 1e-4f : -2.0f);
        world_->world->convexSweepTest(shape_, btTransform(btQuaternion::getIdentity(), a),
                                      btTransform(btQuaternion::getIdentity(), b), cb);
        if (!cb.hasHit()) return s;
        s.hit = true;
        s.distance = cb.m_closestHitFraction * len;
        s.normal = normalizeSafe(fromBt(cb.m_hitNormalWorld));
        s.point = fromBt(cb.m_hitPointWorld);
        return s;
    }

    // The normal of the face a capsule at `centre` touches in `hit`: at an edge, the face
    // just beyond it, away from the capsule's axis.
    Vec3 faceAt(const Sweep& hit, Vec3 centre) const {
        if (walkable(hit.normal)) return hit.normal;
        const Vec3 inward = normalizeSafe(Vec3(hit.point.x - centre.x, 0, hit.point.z - centre.z));
        const btVector3 from = toBt(hit.point + inward * 0.02f + kUp * 0.05f), to = from - btVector3(0, 0.1f, 0);
        struct Ray : btCollisionWorld::ClosestRayResultCallback {
            const SceneObject* self;
            Ray(const btVector3& a, const btVector3& b, const SceneObject& s) : ClosestRayResultCallback(a, b), self(&s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return blocks(static_cast<const btCollisionObject*>(proxy->m_clientObject), *self);
            }
        } ray(from, to, *self_);
        world_->world->rayTest(from, to, ray);
        return ray.hasHit() ? normalizeSafe(fromBt(ray.m_hitNormalWorld)) : hit.normal;
    }

    // How far to go along `dir` towards a hit, stopping a skin width away from the surface.
    float advance(const Sweep& s, Vec3 dir) const {
        const float approach = std::max(-glm::dot(dir, s.normal), kMinApproach);
        return std::clamp(s.distance - skin_ / approach, 0.0f, s.distance);
    }

    enum class Part { Up, Across, Down };

    // Collide and slide: moves by `motion`, following the surfaces met.
    Vec3 slide(Vec3 pos, Vec3 motion, Part part) {
        Vec3 remaining = motion;
        Vec3 previousPlane{0.0f};
        for (int i = 0; i < kMaxSlides; ++i) {
            const float len = glm::length(remaining);
            if (len < kMinMove) break;
            const Vec3 dir = remaining / len;
            // Looking a skin further, so that a move never ends touching what is just ahead.
            const Sweep s = cast(pos, dir * (len + skin_));
            const float go = s.hit ? std::min(advance(s, dir), len) : len;
            pos += dir * go;
            if (!s.hit || go >= len) break;
            touch(s.normal);
            remaining = dir * (len - go);
            Vec3 plane = s.normal;
            if (part == Part::Down && walkable(s.normal)) break;  // landed
            if (part == Part::Across && !walkable(s.normal)) {
                // Too steep to walk on: an upright wall, so that sliding never climbs it.
                plane = normalizeSafe(Vec3(s.normal.x, 0, s.normal.z));
                if (plane == kZero3) break;
            }
            remaining -= plane * glm::dot(remaining, plane);
            // Between two surfaces, follow the crease they make.
            if (i > 0 && glm::dot(remaining, previousPlane) < 0) {
                const Vec3 crease = normalizeSafe(glm::cross(previousPlane, plane));
                remaining = crease * glm::dot(remaining, crease);
            }
            // Never turn back against the motion asked for.
            if (glm::dot(remaining, motion) <= 0) break;
            previousPlane = plane;
        }
        return pos;
    }

    // The downward part of a move, then the look for ground below (see the top of the file).
    Vec3 down(Vec3 pos, float distance, float snap) {
        if (distance > kMinMove) pos = slide(pos, Vec3(0, -distance, 0), Part::Down);
        if (flags & CollidedBelow) return pos;
        // Ground under a steep surface the capsule leans on counts too.
        const Sweep ground = cast(pos, Vec3(0, -std::max(snap, restReach()), 0), true);
        if (!ground.hit || !walkable(ground.normal)) return pos;
        if (snap > 0) {
            // Down to it, unless something else is in the way.
            float drop = std::min(advance(ground, kDown), snap);
            if (const Sweep s = cast(pos, Vec3(0, -(drop + skin_), 0)); s.hit) drop = std::min(drop, advance(s, kDown));
            pos.y -= drop;
            if (ground.distance - drop > restReach()) return pos;  // held up above it
        }
        touch(ground.normal);
        return pos;
    }

    // Pushes the capsule out of what it overlaps, deepest overlap first.
    Vec3 depenetrate(Vec3 pos) {
        btCollisionObject& me = *body_->object;
        for (int pass = 0; pass < kDepenetrationPasses; ++pass) {
            me.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(pos)));
            OverlapCallback overlaps(&me, *self_);
            world_->world->contactTest(&me, overlaps);
            if (overlaps.found.empty()) break;
            std::sort(overlaps.found.begin(), overlaps.found.end(), [](const Overlap& a, const Overlap& b) { return a.depth > b.depth; });
            Vec3 push{0.0f};
            for (const Overlap& o : overlaps.found) {
                const float have = glm::dot(push, o.normal);
                if (have < o.depth) push += o.normal * (o.depth - have + skin_ * 0.25f);
            }
            pos += push;
        }
        return pos;
    }

private:
    PhysicsWorld::Impl* world_;
    Collider::Body* body_;
    btConvexShape* shape_;
    const SceneObject* self_;
    float skin_;
    float cosLimit_;
};

}  // namespace

std::uint8_t PhysicsWorld::Impl::move(CharacterController& cc, Vec3 motion) {
    flushPending();
    Collider::Body* b = cc.body_;
    if (b) sync(*b);  // the capsule as its fields are now (a crouch changes the height)
    if (!b || !b->object || !b->shape) {
        cc.velocity_ = kZero3;
        cc.flags_ = CollidedNone;
        cc.grounded_ = false;
        return CollidedNone;
    }
    SceneObject& o = cc.object();
    const Vec3 start = transformPoint(o.localToWorld(), cc.center);
    const auto& capsule = static_cast<const btCapsuleShape&>(*b->shape);
    const float halfHeight = capsule.getHalfHeight() + capsule.getRadius();
    Mover m(*this, *b, cc);
    const Vec3 from = m.depenetrate(start);

    const Vec3 across(motion.x, 0, motion.z);
    const float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
    const float acrossLength = glm::length(across);
    const Vec3 acrossDir = acrossLength > 0 ? across / acrossLength : kZero3;

    // Straight: up, then across.
    Vec3 pos = from;
    if (up > 0) pos = m.slide(pos, Vec3(0, up, 0), Mover::Part::Up);
    pos = m.slide(pos, across, Mover::Part::Across);
    const float progress = glm::dot(pos - from, acrossDir);

    bool stepped = false;
    if (up == 0 && acrossLength > kMinMove && cc.grounded_ && cc.stepOffset > 0 && progress < acrossLength - 1e-4f) {
        // Stepping: lifted by the step offset, across, and down onto what is there.
        Mover s = m;
        s.flags = CollidedNone;
        Vec3 lifted = from;
        const float lift = cc.stepOffset;
        const Sweep ceiling = s.cast(lifted, Vec3(0, lift + cc.skinWidth, 0));
        const float rise = ceiling.hit ? std::min(s.advance(ceiling, kUp), lift) : lift;
        lifted.y += rise;
        lifted = s.slide(lifted, across, Mover::Part::Across);
        if (glm::dot(lifted - from, acrossDir) > progress + 1e-4f) {
            const float drop = rise + down;
            const Sweep land = s.cast(lifted, Vec3(0, -(drop + s.restReach()), 0));
            const float feet = from.y - halfHeight;
            // On walkable ground no higher than a step. Landing on the step's edge (a steep
            // contact, the capsule not yet over the step) counts when the face beyond the
            // edge is walkable: the next moves roll it on.
            const Vec3 ground = land.hit ? s.faceAt(land, lifted) : kZero3;
            if (land.hit && s.walkable(ground) && land.point.y <= feet + cc.stepOffset) {
                lifted.y -= std::min(s.advance(land, kDown), drop);
                s.touch(ground);
                pos = lifted;
                m = s;
                stepped = true;
            }
        }
    }
    // A move with an upward part leaves the ground: no look below. One that is not moving
    // up and stood on the ground keeps to it.
    if (!stepped && up == 0) pos = m.down(pos, down, cc.grounded_ ? cc.stepOffset : 0.0f);

    const Vec3 moved = pos - start;
    o.setPosition(o.position() + moved);
    b->seenMatrix = o.localToWorld();
    place(*b, b->seenMatrix);

    const float dt = Engine::current().clock().deltaTime();
    cc.velocity_ = dt > 0 ? moved / dt : kZero3;
    cc.flags_ = m.flags;
    cc.grounded_ = (m.flags & CollidedBelow) != 0;
    return cc.flags_;
}

std::uint8_t CharacterController::move(Vec3 motion) {
    if (!PhysicsWorld::exists()) return CollidedNone;
    return PhysicsWorld::current().impl().move(*this, motion);
}

}  // namespace rl

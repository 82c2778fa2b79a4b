// Ray casts, line tests and sphere overlaps on the running engine's physics world.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/physics_world.h"

namespace rl {

namespace {

// Rays never reach further than this, whatever they are asked for: Bullet works in single
// precision, and positions this far out have no useful digits left.
constexpr float kLongestRay = 1e7f;

// What every query skips: triggers, and layers outside the mask.
bool wanted(const btBroadphaseProxy* proxy, std::uint32_t mask) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->hasContactResponse() && (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & mask) != 0;
}

// NOTE: Bullet's default ray test against convex shapes (sub-simplex) misses round shapes by
// a few millimetres and tilts their normals; the GJK cast is exact to a fraction of that.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask;
    ClosestRay(const btVector3& from, const btVector3& to, std::uint32_t m) : ClosestRayResultCallback(from, to), mask(m) {
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return wanted(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (startsInside(r)) return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    // NOTE: the GJK cast reports a ray that starts inside a round solid as a hit at its start.
    static bool startsInside(const btCollisionWorld::LocalRayResult& r) {
        return r.m_hitFraction <= 0 && r.m_collisionObject->getCollisionShape()->isConvex();
    }
};

// The colliders whose bounds a ray crosses, with where it enters them (distance from its
// start): the closest hit is then found nearest first, stopping once the next bounds begin
// beyond the best hit. Bullet's own ray test tries every collider along the whole ray.
struct RayCandidates : btBroadphaseRayCallback {
    btVector3 from;
    std::uint32_t mask;
    std::vector<std::pair<float, const btCollisionObject*>>& found;
    RayCandidates(const btVector3& a, const btVector3& b, std::uint32_t m, std::vector<std::pair<float, const btCollisionObject*>>& out)
        : from(a), mask(m), found(out) {
        const btVector3 d = (b - a).normalized();
        m_rayDirectionInverse.setValue(d.x() == 0 ? BT_LARGE_FLOAT : 1 / d.x(), d.y() == 0 ? BT_LARGE_FLOAT : 1 / d.y(),
                                       d.z() == 0 ? BT_LARGE_FLOAT : 1 / d.z());
        m_signs[0] = m_rayDirectionInverse.x() < 0;
        m_signs[1] = m_rayDirectionInverse.y() < 0;
        m_signs[2] = m_rayDirectionInverse.z() < 0;
        m_lambda_max = d.dot(b - a);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!wanted(proxy, mask)) return true;
        const btVector3 bounds[2] = {proxy->m_aabbMin, proxy->m_aabbMax};
        btScalar enter = 0;
        if (btRayAabb2(from, m_rayDirectionInverse, m_signs, bounds, enter, 0, m_lambda_max))
            found.emplace_back(std::max<btScalar>(enter, 0), static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// A ray against a box collider, exactly: the slab test in the box's own frame. Gives the
// fraction along from → to where the ray enters, and the face's normal; no hit when the ray
// starts inside.
bool rayBox(const btCollisionObject& o, const btBoxShape& box, const btVector3& from, const btVector3& to, btScalar& fraction,
            btVector3& normal) {
    const btTransform& pose = o.getWorldTransform();
    const btVector3 a = pose.invXform(from), d = pose.invXform(to) - a;
    const btVector3 h = box.getHalfExtentsWithMargin();
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        btScalar near = (-h[i] - a[i]) / d[i], far = (h[i] - a[i]) / d[i];
        btScalar s = -1;  // in through the face on the negative side
        if (near > far) {
            std::swap(near, far);
            s = 1;
        }
        if (near > enter) {
            enter = near;
            axis = i;
            side = s;
        }
        leave = std::min(leave, far);
        if (enter > leave) return false;
    }
    if (axis < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    fraction = enter;
    normal = pose.getBasis() * n;
    return true;
}

// A ray against a capsule collider, exactly: the nearest entry into the round-ended cylinder
// around its axis segment, in the capsule's own frame. No hit when the ray starts inside.
// Soldiers are capsules, and every one of them tests a line to the player each frame: the
// closed form costs a fraction of Bullet's general convex cast.
bool rayCapsule(const btCollisionObject& o, const btCapsuleShape& capsule, const btVector3& from, const btVector3& to,
                btScalar& fraction, btVector3& normal) {
    const btTransform& pose = o.getWorldTransform();
    const btVector3 ro = pose.invXform(from);
    btVector3 rd = pose.invXform(to) - ro;
    const btScalar length = rd.length();
    if (length < 1e-9f) return false;
    rd /= length;
    const btScalar r = capsule.getRadius();
    btVector3 axisEnd(0, 0, 0);
    axisEnd[capsule.getUpAxis()] = capsule.getHalfHeight();
    const btVector3 pa = -axisEnd, ba = axisEnd * 2;
    const btScalar baba = ba.length2();
    // Inside: closer to the axis segment than the radius.
    const btScalar along = std::clamp((ro - pa).dot(ba) / baba, btScalar(0), btScalar(1));
    if ((ro - (pa + ba * along)).length2() <= r * r) return false;

    btScalar t = -1;
    const btVector3 oa = ro - pa;
    const btScalar bard = ba.dot(rd), baoa = ba.dot(oa);
    const btScalar a = baba - bard * bard;
    if (a > 1e-9f * baba) {  // the side: not along the axis
        const btScalar b = baba * rd.dot(oa) - baoa * bard;
        const btScalar c = baba * oa.length2() - baoa * baoa - r * r * baba;
        const btScalar h = b * b - a * c;
        if (h < 0) return false;  // the infinite cylinder is missed, so is the capsule
        const btScalar side = (-b - std::sqrt(h)) / a;
        const btScalar y = baoa + side * bard;
        if (y > 0 && y < baba) t = side;
    }
    if (t < 0) {
        // The end caps: the nearer entry into either sphere.
        for (const btVector3& centre : {pa, pa + ba}) {
            const btVector3 oc = ro - centre;
            const btScalar b = rd.dot(oc), c = oc.length2() - r * r, h = b * b - c;
            if (h < 0) continue;
            const btScalar enter = -b - std::sqrt(h);
            if (enter >= 0 && (t < 0 || enter < t)) t = enter;
        }
    }
    if (t < 0 || t > length) return false;
    const btVector3 hit = ro + rd * t;
    const btScalar k = std::clamp((hit - pa).dot(ba) / baba, btScalar(0), btScalar(1));
    fraction = t / length;
    normal = pose.getBasis() * ((hit - (pa + ba * k)) / r);
    return true;
}

struct AllRays : btCollisionWorld::RayResultCallback {
    struct Hit {
        float fraction;
        const btCollisionObject* object;
        btVector3 normal;
    };
    std::uint32_t mask;
    std::vector<Hit> hits;
    explicit AllRays(std::uint32_t m) : mask(m) { m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest; }
    bool needsCollision(btBroadphaseProxy* proxy) const override { return wanted(proxy, mask); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (ClosestRay::startsInside(r)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_hitFraction, r.m_collisionObject, n});
        return m_closestHitFraction;  // keep looking along the whole ray
    }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask;
    const btCollisionObject* probe;
    std::vector<const btCollisionObject*> found;
    Overlaps(std::uint32_t m, const btCollisionObject* p) : mask(m), probe(p) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return wanted(proxy, mask); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Reported points include near misses within Bullet's contact threshold.
        if (cp.getDistance() > 0) return 0;
        found.push_back(a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject());
        return 0;
    }
};

RaycastHit hitOf(const btCollisionObject* o, float fraction, const btVector3& normal, Vec3 origin, Vec3 dir, float length) {
    RaycastHit h;
    h.collider = PhysicsWorld::Impl::bodyOf(o)->collider;
    h.distance = fraction * length;
    h.point = origin + dir * h.distance;
    h.normal = normalizeSafe(fromBt(normal));
    return h;
}

}  // namespace

float PhysicsWorld::Impl::reach(Vec3 origin, float maxDistance) const {
    if (!(maxDistance > 0)) return 0;  // NaN included
    // Nothing lies beyond the far corner of the world's bounds.
    btVector3 lo, hi;
    broadphase->getBroadphaseAabb(lo, hi);
    const Vec3 far = glm::max(glm::abs(origin - fromBt(lo)), glm::abs(fromBt(hi) - origin));
    return std::min({maxDistance, glm::length(far) + 1.0f, kLongestRay});
}

bool PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, std::uint32_t mask) {
    flushPending();
    const Vec3 dir = normalizeSafe(direction);
    const float length = reach(origin, maxDistance);
    if (dir == kZero3 || !(length > 0)) return false;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    rayCandidates.clear();
    RayCandidates candidates(from, to, mask, rayCandidates);
    broadphase->rayTest(from, to, candidates);
    std::sort(rayCandidates.begin(), rayCandidates.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ClosestRay ray(from, to, mask);
    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
    for (const auto& [enter, o] : rayCandidates) {
        if (enter > ray.m_closestHitFraction * length) break;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            // Boxes are most of a level: exact and cheaper than Bullet's general convex cast.
            btScalar fraction;
            btVector3 normal;
            if (rayBox(*o, *static_cast<const btBoxShape*>(shape), from, to, fraction, normal) && fraction < ray.m_closestHitFraction) {
                ray.m_closestHitFraction = fraction;
                ray.m_collisionObject = o;
                ray.m_hitNormalWorld = normal;
            }
            continue;
        }
        if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && shape->getLocalScaling() == btVector3(1, 1, 1)) {
            btScalar fraction;
            btVector3 normal;
            if (rayCapsule(*o, *static_cast<const btCapsuleShape*>(shape), from, to, fraction, normal) &&
                fraction < ray.m_closestHitFraction) {
                ray.m_closestHitFraction = fraction;
                ray.m_collisionObject = o;
                ray.m_hitNormalWorld = normal;
            }
            continue;
        }
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(o), shape, o->getWorldTransform(), ray);
    }
    if (!ray.hasHit()) return false;
    if (hit) *hit = hitOf(ray.m_collisionObject, ray.m_closestHitFraction, ray.m_hitNormalWorld, origin, dir, length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::Impl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask) {
    flushPending();
    std::vector<RaycastHit> out;
    const Vec3 dir = normalizeSafe(direction);
    const float length = reach(origin, maxDistance);
    if (dir == kZero3 || !(length > 0)) return out;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    AllRays rays(mask);
    world->rayTest(from, to, rays);
    // NOTE: Bullet reports all hits in no particular order, and a mesh once per triangle.
    std::sort(rays.hits.begin(), rays.hits.end(), [](const auto& a, const auto& b) { return a.fraction < b.fraction; });
    std::vector<const btCollisionObject*> seen;
    for (const auto& h : rays.hits) {
        if (std::find(seen.begin(), seen.end(), h.object) != seen.end()) continue;
        seen.push_back(h.object);
        out.push_back(hitOf(h.object, h.fraction, h.normal, origin, dir, length));
    }
    return out;
}

std::vector<Collider*> PhysicsWorld::Impl::overlapSphere(Vec3 center, float radius, std::uint32_t mask) {
    flushPending();
    std::vector<Collider*> out;
    if (!(radius >= 0)) return out;
    probeShape->setUnscaledRadius(std::max(radius, 1e-4f));
    probe->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Overlaps overlaps(mask, probe.get());
    world->contactTest(probe.get(), overlaps);
    for (const btCollisionObject* o : overlaps.found) {
        Collider* c = bodyOf(o)->collider;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

// --- the static front ---

bool Physics::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, std::uint32_t layerMask) {
    return PhysicsWorld::current().impl().raycast(origin, direction, hit, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask) {
    return PhysicsWorld::current().impl().raycastAll(origin, direction, maxDistance, layerMask);
}

bool Physics::linecast(Vec3 start, Vec3 end, RaycastHit* hit, std::uint32_t layerMask) {
    const Vec3 d = end - start;
    const float length = glm::length(d);
    if (!(length > 0)) return false;
    return PhysicsWorld::current().impl().raycast(start, d / length, hit, length, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(Vec3 center, float radius, std::uint32_t layerMask) {
    return PhysicsWorld::current().impl().overlapSphere(center, radius, layerMask);
}

Vec3 Physics::gravity() { return PhysicsWorld::current().gravity(); }
void Physics::setGravity(Vec3 g) { PhysicsWorld::current().setGravity(g); }

}  // namespace rl

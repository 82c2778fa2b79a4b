// Colliders and rigid bodies: joining the world, forces, and their registration.
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace rl {

// --- colliders ---

Collider::~Collider() {
    // Normally gone already (onDisable); a collider freed while in play must not be left behind.
    if (body_ && PhysicsWorld::exists()) PhysicsWorld::current().impl().remove(*this, false);
}

// There is no exists() test here, unlike on the leaving paths: current() throws when no engine
// runs, so a collider can only be enabled while a world is there.
void Collider::onEnable() { PhysicsWorld::current().impl().add(*this); }

void MeshCollider::onEnable() {
    // Runs before the base call, so a named mesh already has its triangles when the collider is
    // handed to the world.
    fillFromMesh();
    Collider::onEnable();
}

void MeshCollider::fillFromMesh() {
    // Data of the collider's own wins: vertices or triangles alone are enough to keep the named
    // mesh out. After a successful fill the same test turns later calls into no-ops.
    if (!mesh.empty() && vertices.empty() && triangles.empty()) {
        if (const MeshData* m = findPrimitiveMesh(mesh)) {
            vertices.reserve(m->vertices.size());
            for (const MeshVertex& v : m->vertices) vertices.push_back(v.position);
            triangles.assign(m->indices.begin(), m->indices.end());
        } else {
            Log::warn("MeshCollider on \"{}\": no mesh \"{}\"", object().name(), mesh);
            mesh.clear();  // said once
        }
    }
}

// body_ is null while the collider is out of the world, so there is then nothing to remove.
void Collider::onDisable() {
    if (body_ && PhysicsWorld::exists()) PhysicsWorld::current().impl().remove(*this);
}

void Collider::onDestroy() {
    if (body_ && PhysicsWorld::exists()) PhysicsWorld::current().impl().remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const { return object().getComponentInParent<Rigidbody>(); }

namespace {

// The box around a shape's own box of half-size `half`, turned by `rotation`.
Vec3 turnedExtents(const Quat& rotation, Vec3 half) {
    // The columns of the matrix are the box's own axes in world space. Summing their absolute
    // values, each times its half-size, gives the furthest reach along every world axis.
    // Half-sizes (1, 2, 3) turned 90 degrees about Z give (2, 1, 3).
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vec3 e{0.0f};
    for (int axis = 0; axis < 3; ++axis) e += glm::abs(m[axis]) * half[axis];
    return e;
}

// Half the straight part and the radius of a capsule, as the world shapes it.
Vec3 capsuleExtents(const Quat& rotation, int axis, float radius, float height) {
    radius = std::max(radius, 1e-4f);
    // A height below two radii leaves no straight part, and the capsule becomes a sphere. Radius
    // 0.5 and height 2 give 0.5 here, so an upright capsule reaches 0.5 + 0.5 = 1 up and down.
    const float halfStraight = std::max(0.0f, height - 2 * radius) * 0.5f;
    const Vec3 along = glm::abs(rotation * Vec3(axis == 0, axis == 1, axis == 2));
    return along * halfStraight + Vec3(radius);
}

}  // namespace

Bounds Collider::bounds() const {
    // The same shape and pose rules the world uses when it builds the collider's body.
    const SceneObject& o = object();
    // Mirrored (negative) scales count by their size only, so no extent comes out negative.
    const Vec3 s = glm::abs(o.lossyScale());
    const Vec3 origin = o.transformPoint(center);
    const Quat rotation = o.rotation();
    Bounds b{origin, Vec3(0.0f)};
    if (const auto* cc = dynamic_cast<const CharacterController*>(this)) {
        // The identity rotation keeps the capsule upright however the object is turned. With
        // radius 0.5, height 2 and scale (1, 2, 3), the radius becomes 1.5 and the height 4,
        // giving extents (1.5, 2, 1.5).
        b.extents = capsuleExtents(kIdentity, 1, std::fabs(cc->radius) * std::max(s.x, s.z), std::fabs(cc->height) * s.y);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(this)) {
        b.extents = Vec3(std::max(std::fabs(sphere->radius) * std::max({s.x, s.y, s.z}), 1e-4f));
    } else if (const auto* cap = dynamic_cast<const CapsuleCollider*>(this)) {
        // The clamp keeps the index into the scale valid for any value of the field.
        const int axis = std::clamp(cap->direction, 0, 2);
        const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        b.extents = capsuleExtents(rotation, axis, std::fabs(cap->radius) * across, std::fabs(cap->height) * s[axis]);
    } else if (const auto* box = dynamic_cast<const BoxCollider*>(this)) {
        // The lower limit keeps a flat box, with a size or scale of zero on some axis, from having
        // no thickness.
        b.extents = turnedExtents(rotation, glm::max(glm::abs(box->size * s) * 0.5f, Vec3(1e-4f)));
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(this)) {
        // Without vertices the limits below would stay infinite and their midpoint would not be a
        // number, so the point at the centre is returned.
        if (mesh->vertices.empty()) return b;
        Vec3 lo(kInfinity), hi(-kInfinity);
        for (const Vec3& v : mesh->vertices) {
            const Vec3 w = origin + rotation * (v * s);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        // Unlike the other shapes, a mesh need not lie evenly around its origin, so the centre
        // moves to the middle of its vertices.
        b.center = (lo + hi) * 0.5f;
        b.extents = (hi - lo) * 0.5f;
    }
    return b;
}

// --- rigid bodies ---

namespace {

// The Bullet body of `rb` when it is simulated (not kinematic), brought up to date first.
btRigidBody* dynamicBody(const Rigidbody& rb, Collider::Body* body) {
    // Forces and velocity setters get their body here, and a null result makes them do nothing.
    // The test is on the mode the body has in the world, not on the isKinematic field, which may
    // have been changed since the last sync.
    if (!body || !PhysicsWorld::exists()) return nullptr;
    PhysicsWorld::current().impl().flushPending();
    btRigidBody* r = body->rigid();
    return r && body->mode == BodyMode::Dynamic && body->rigidbody == &rb ? r : nullptr;
}

}  // namespace

Rigidbody::~Rigidbody() {
    if (body_ && PhysicsWorld::exists()) PhysicsWorld::current().impl().detach(*this);
}

void Rigidbody::onEnable() { PhysicsWorld::current().impl().attach(*this); }

void Rigidbody::onDisable() {
    // Called even when body_ is null, so detach() must accept a Rigidbody that has no collider.
    if (PhysicsWorld::exists()) PhysicsWorld::current().impl().detach(*this);
}

Vec3 Rigidbody::velocity() const {
    // Does not go through dynamicBody(), so a kinematic body's velocity can be read too.
    if (!body_ || !PhysicsWorld::exists()) return kZero3;
    PhysicsWorld::current().impl().flushPending();
    // body_ is read afresh after the flush, not relied on from the test above.
    const btRigidBody* r = body_ ? body_->rigid() : nullptr;
    return r ? fromBt(r->getLinearVelocity()) : kZero3;
}

void Rigidbody::setVelocity(Vec3 v) {
    if (btRigidBody* r = dynamicBody(*this, body_)) {
        r->setLinearVelocity(toBt(v));
        // A sleeping body is not moved by the step, so the new velocity would have no effect
        // without this.
        r->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (!body_ || !PhysicsWorld::exists()) return kZero3;
    PhysicsWorld::current().impl().flushPending();
    const btRigidBody* r = body_ ? body_->rigid() : nullptr;
    return r ? fromBt(r->getAngularVelocity()) : kZero3;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (btRigidBody* r = dynamicBody(*this, body_)) {
        r->setAngularVelocity(toBt(w));
        r->activate(true);
    }
}

void Rigidbody::setKinematic(bool kinematic) {
    // Set first, so that the sync below sees the new value; without a body the field simply waits.
    isKinematic = kinematic;
    if (!body_ || !PhysicsWorld::exists()) return;
    PhysicsWorld::Impl& w = PhysicsWorld::current().impl();
    w.flushPending();
    if (body_) w.sync(*body_);
}

void Rigidbody::setMass(float m) {
    mass = m;
    if (!body_ || !PhysicsWorld::exists()) return;
    PhysicsWorld::Impl& w = PhysicsWorld::current().impl();
    w.flushPending();
    if (body_) w.applyRigidSettings(*body_);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    btRigidBody* r = dynamicBody(*this, body_);
    if (!r) return;
    // Forces gather in Bullet until the next step, which clears them: they act for one step.
    const btVector3 f = toBt(force);
    // For a mass of 2 and a value of 10, one step of 0.02 s changes the speed by about 0.1 with
    // Force, 0.2 with Acceleration, 5 with Impulse and 10 with VelocityChange.
    switch (mode) {
    case ForceMode::Force: r->applyCentralForce(f); break;
    // Dividing by the inverse mass multiplies by the mass, which cancels out again in the step.
    case ForceMode::Acceleration: r->applyCentralForce(f / r->getInvMass()); break;
    case ForceMode::Impulse: r->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: r->setLinearVelocity(r->getLinearVelocity() + f); break;
    }
    // NOTE: a sleeping body ignores forces and impulses until it is woken.
    r->activate(true);
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    btRigidBody* r = dynamicBody(*this, body_);
    if (!r) return;
    addForce(force, mode);
    const Vec3 arm = position - fromBt(r->getCenterOfMassPosition());
    // The lever arm starts at the centre of mass: a force of 10 along Y applied 1 to the +X side
    // gives a torque of 10 about Z.
    addTorque(glm::cross(arm, force), mode);
}

void Rigidbody::addRelativeForce(Vec3 force, ForceMode mode) {
    // The basis only turns the force from the body's axes to world axes; its strength stays the
    // same.
    if (btRigidBody* r = dynamicBody(*this, body_)) addForce(fromBt(r->getWorldTransform().getBasis() * toBt(force)), mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    btRigidBody* r = dynamicBody(*this, body_);
    if (!r) return;
    const btVector3 t = toBt(torque);
    // An angular acceleration is a torque of I·α, with the inertia in world axes.
    auto inertiaTimes = [&](const btVector3& v) {
        const btMatrix3x3& basis = r->getWorldTransform().getBasis();
        const btVector3 inv = r->getInvInertiaDiagLocal();
        // The inertia is diagonal only in the body's axes, so the vector is turned into them (the
        // transpose undoes a rotation) and back afterwards.
        btVector3 local = basis.transpose() * v;
        // An inverse inertia of 0.5 and an acceleration of 3 give a torque of 6. An axis with
        // inverse inertia zero cannot be turned, and gets no torque instead of a division by zero.
        local = btVector3(inv.x() > 0 ? local.x() / inv.x() : 0, inv.y() > 0 ? local.y() / inv.y() : 0,
                          inv.z() > 0 ? local.z() / inv.z() : 0);
        return basis * local;
    };
    switch (mode) {
    case ForceMode::Force: r->applyTorque(t); break;
    case ForceMode::Acceleration: r->applyTorque(inertiaTimes(t)); break;
    case ForceMode::Impulse: r->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: r->setAngularVelocity(r->getAngularVelocity() + t); break;
    }
    r->activate(true);
}

void Rigidbody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    if (btRigidBody* r = dynamicBody(*this, body_)) addTorque(fromBt(r->getWorldTransform().getBasis() * toBt(torque)), mode);
}

void Rigidbody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
    btRigidBody* r = dynamicBody(*this, body_);
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // zero and negative ones.
    if (!r || !(radius > 0)) return;
    const Vec3 centre = fromBt(r->getCenterOfMassPosition());
    const float dist = distance(centre, position);
    if (!(dist < radius)) return;
    // The push comes from a point below the blast, so that it also lifts.
    Vec3 dir = normalizeSafe(centre - (position - kUp * upwardsModifier));
    // The body's centre sits exactly on the lowered point, which leaves no direction: push
    // straight up.
    if (dir == kZero3) dir = kUp;
    // The fading uses the distance to the real position, so the upward modifier changes the
    // direction but not the strength. A force of 100 with radius 10 at distance 2.5 pushes with
    // 75. It acts at the centre of mass and adds no spin.
    addForce(dir * (force * (1 - dist / radius)), mode);
}

void Rigidbody::wakeUp() {
    if (btRigidBody* r = dynamicBody(*this, body_)) r->activate(true);
}

bool Rigidbody::isSleeping() const {
    const btRigidBody* r = dynamicBody(*this, body_);
    // False also for a kinematic body or one without a collider. A body that Bullet has only
    // marked as ready to sleep still counts as awake.
    return r && r->getActivationState() == ISLAND_SLEEPING;
}

// --- registration ---

RL_COMPONENT_BASE(Collider, RL_FIELDS(isTrigger))
RL_COMPONENT(BoxCollider, RL_BASE(Collider), RL_FIELDS(center, size), RL_RANGE(size, 0, 100000))
RL_COMPONENT(SphereCollider, RL_BASE(Collider), RL_FIELDS(center, radius), RL_RANGE(radius, 0, 100000))
RL_COMPONENT(CapsuleCollider, RL_BASE(Collider), RL_FIELDS(center, radius, height, direction), RL_RANGE(radius, 0, 100000),
             RL_RANGE(height, 0, 100000))
// A mesh is placed by its own vertices: no centre.
RL_COMPONENT(MeshCollider, RL_BASE(Collider), RL_FIELDS(vertices, triangles, mesh))
RL_COMPONENT(Rigidbody, RL_FIELDS(mass, drag, angularDrag, useGravity, isKinematic), RL_RANGE(mass, 0, 1000000),
             RL_RANGE(drag, 0, 1000), RL_RANGE(angularDrag, 0, 1000))
// A controller is never a trigger, so it keeps a table of its own.
RL_COMPONENT(CharacterController, RL_FIELDS(center, height, radius, stepOffset, slopeLimit, skinWidth), RL_RANGE(height, 0, 1000),
             RL_RANGE(radius, 0, 1000), RL_RANGE(stepOffset, 0, 1000), RL_RANGE(slopeLimit, 0, 180), RL_RANGE(skinWidth, 0, 100))

}  // namespace rl

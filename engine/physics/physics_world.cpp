// The physics world: colliders joining and leaving it, their Bullet objects kept in step with
// the scene, the fixed step, and trigger entry and exit.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/guard.h"
#include "engine/scene/object.h"

namespace rl {

namespace {

// NOTE: static and kinematic triggers are not added to the Bullet world at all: nothing
// collides with them and queries cannot hit them; each fixed step asks the world what
// overlaps them (contactTest). Bullet's ghost objects would only give AABB overlaps (and
// need the ghost-pair callback), so the exact test is needed either way.
bool staysOutOfWorld(const Collider::Body& b) { return b.trigger && b.mode != BodyMode::Dynamic; }

// Whether two colliders belong to one thing: the same object, or one under the other.
bool related(const Collider::Body& a, const Collider::Body& b) {
    const SceneObject& x = a.collider->object();
    const SceneObject& y = b.collider->object();
    return &x == &y || x.isChildOf(y) || y.isChildOf(x);
}

// Only pairs with a simulated body need contacts: static colliders, kinematic ones and
// character capsules never collide among themselves (the capsule moves by its own sweeps),
// and a body never collides with the colliders of its own object, parents or children.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
        if (oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject()) return false;
        const Collider::Body* ba = PhysicsWorld::Impl::bodyOf(oa);
        const Collider::Body* bb = PhysicsWorld::Impl::bodyOf(ob);
        return !ba || !bb || !related(*ba, *bb);
    }
};
PairFilter pairFilter;

constexpr float kMinExtent = 1e-4f;
constexpr float kMinMass = 1e-3f;
constexpr float kInside = 1e-4f;  // how deep a collider must reach into a trigger to be inside

Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

ShapeKey::Type typeOf(const Collider& c) {
    if (dynamic_cast<const CharacterController*>(&c)) return ShapeKey::Type::Character;
    if (dynamic_cast<const SphereCollider*>(&c)) return ShapeKey::Type::Sphere;
    if (dynamic_cast<const CapsuleCollider*>(&c)) return ShapeKey::Type::Capsule;
    if (dynamic_cast<const MeshCollider*>(&c)) return ShapeKey::Type::Mesh;
    if (dynamic_cast<const BoxCollider*>(&c)) return ShapeKey::Type::Box;
    return ShapeKey::Type::None;  // a collider kind of its own: nothing we can shape
}

ShapeKey keyOf(const Collider::Body& b, Vec3 scale) {
    ShapeKey k;
    k.type = b.type;
    k.scale = scale;
    const Collider& c = *b.collider;
    switch (b.type) {
    case ShapeKey::Type::None: break;
    case ShapeKey::Type::Box: k.dims = Vec4(static_cast<const BoxCollider&>(c).size, 0); break;
    case ShapeKey::Type::Sphere: k.dims.x = static_cast<const SphereCollider&>(c).radius; break;
    case ShapeKey::Type::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        k.dims = Vec4(cap.radius, cap.height, static_cast<float>(cap.direction), 0);
        break;
    }
    case ShapeKey::Type::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(c);
        k.vertexCount = mesh.vertices.size();
        k.triangleCount = mesh.triangles.size();
        break;
    }
    case ShapeKey::Type::Character: {
        const auto& cc = static_cast<const CharacterController&>(c);
        k.dims = Vec4(cc.radius, cc.height, 0, 0);
        break;
    }
    }
    return k;
}

BodyMode modeOf(const Collider::Body& b) {
    if (b.type == ShapeKey::Type::Character) return BodyMode::Character;
    if (!b.rigidbody) return BodyMode::Static;
    // NOTE: Bullet cannot simulate a triangle mesh; a body over one is moved by its object.
    if (b.rigidbody->isKinematic || b.type == ShapeKey::Type::Mesh) return BodyMode::Kinematic;
    return BodyMode::Dynamic;
}

// A capsule along `axis` with `radius` and full `height` (caps included).
btCollisionShape* capsule(int axis, float radius, float height) {
    radius = std::max(radius, kMinExtent);
    const float straight = std::max(0.0f, height - 2 * radius);
    switch (axis) {
    case 0: return new btCapsuleShapeX(radius, straight);
    case 2: return new btCapsuleShapeZ(radius, straight);
    default: return new btCapsuleShape(radius, straight);
    }
}

}  // namespace

// --- the world ---

PhysicsWorld::Impl::Impl()
    : config(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<btCollisionDispatcher>(config.get())),
      broadphase(std::make_unique<btDbvtBroadphase>()),
      solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get())),
      probeShape(std::make_unique<btSphereShape>(1.0f)),
      probe(std::make_unique<btCollisionObject>()) {
    world->setGravity(btVector3(0, -9.81f, 0));
    // Static colliders are many and rarely move: their boxes are updated when they do.
    world->setForceUpdateAllAabbs(false);
    world->getPairCache()->setOverlapFilterCallback(&pairFilter);
    probe->setCollisionShape(probeShape.get());
}

PhysicsWorld::Impl::~Impl() {
    // NOTE: every object must leave the Bullet world before either is freed.
    for (auto& b : bodies) {
        removeFromWorld(*b);
        if (b->collider) b->collider->body_ = nullptr;
        if (b->rigidbody) b->rigidbody->body_ = nullptr;
    }
    bodies.clear();
}

PhysicsWorld::PhysicsWorld(Engine&) : impl_(std::make_unique<Impl>()) { current_ = this; }

PhysicsWorld::~PhysicsWorld() {
    impl_.reset();
    if (current_ == this) current_ = nullptr;
}

PhysicsWorld& PhysicsWorld::current() {
    if (!current_) [[unlikely]] {
        Engine::current();  // throws when no engine runs
        throw std::logic_error("the running engine has no physics world");
    }
    return *current_;
}

void PhysicsWorld::beforeFrameSteps() { impl_->syncAll(); }

void PhysicsWorld::fixedStep(float seconds) {
    Impl& w = *impl_;
    w.syncAll();
    // One step of exactly `seconds`: no substeps, no interpolated poses.
    w.world->stepSimulation(seconds, 0, seconds);
    ++w.steps;
    w.writeBack();
    w.updateTriggers();
}

void PhysicsWorld::syncColliders() { impl_->syncAll(); }

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world->getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world->setGravity(toBt(g));
    // Sleeping bodies would not notice.
    for (auto& b : impl_->bodies)
        if (btRigidBody* r = b->rigid(); r && b->mode == BodyMode::Dynamic) r->activate(true);
}

int PhysicsWorld::colliderCount() const { return static_cast<int>(impl_->bodies.size()); }
std::int64_t PhysicsWorld::stepCount() const { return impl_->steps; }

// --- registration ---

void PhysicsWorld::Impl::add(Collider& c) {
    if (c.body_) return;
    auto body = std::make_unique<Collider::Body>();
    Collider::Body& b = *body;
    b.collider = &c;
    b.handle = c.handle();
    b.serial = nextSerial++;
    b.index = bodies.size();
    b.type = typeOf(c);
    b.pending = true;
    pendingBodies.push_back(&b);
    c.body_ = &b;
    bodies.push_back(std::move(body));
    if (b.type != ShapeKey::Type::Character)
        if (Rigidbody* rb = c.object().getComponent<Rigidbody>(); rb && rb->isActiveAndEnabled() && !rb->body_) {
            rb->body_ = &b;
            b.rigidbody = rb;
        }
}

void PhysicsWorld::Impl::remove(Collider& c, bool handOver) {
    Collider::Body* b = c.body_;
    if (!b) return;
    Rigidbody* rb = b->rigidbody;
    if (rb) rb->body_ = nullptr;
    removeFromWorld(*b);
    if (b->pending) std::erase(pendingBodies, b);
    c.body_ = nullptr;
    const std::size_t i = b->index;
    if (i + 1 != bodies.size()) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // frees *b
    // Another collider on the object may carry the body from now on.
    if (handOver && rb && rb->isActiveAndEnabled()) attach(*rb);
}

void PhysicsWorld::Impl::attach(Rigidbody& rb) {
    if (rb.body_) return;
    for (const auto& comp : rb.object().components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->body_ || c->body_->type == ShapeKey::Type::Character || c->body_->rigidbody) continue;
        rb.body_ = c->body_;
        c->body_->rigidbody = &rb;
        if (!c->body_->pending) {
            c->body_->pending = true;
            pendingBodies.push_back(c->body_);
        }
        return;
    }
}

void PhysicsWorld::Impl::detach(Rigidbody& rb) {
    Collider::Body* b = rb.body_;
    if (!b) return;
    b->rigidbody = nullptr;
    rb.body_ = nullptr;
    if (!b->pending) {
        b->pending = true;
        pendingBodies.push_back(b);
    }
}

void PhysicsWorld::Impl::flushPendingNow() {
    // By index: nothing here adds bodies, but keep it robust.
    for (std::size_t i = 0; i < pendingBodies.size(); ++i) sync(*pendingBodies[i]);
    for (Collider::Body* b : pendingBodies) b->pending = false;
    pendingBodies.clear();
}

// --- keeping Bullet in step ---

void PhysicsWorld::Impl::syncAll() {
    for (auto& b : bodies) sync(*b);
    for (Collider::Body* b : pendingBodies) b->pending = false;
    pendingBodies.clear();
}

btTransform PhysicsWorld::Impl::poseOf(const Collider::Body& b, const Mat4& m) const {
    const Vec3 origin = transformPoint(m, b.collider->center);
    // A character's capsule stays upright whatever its object's rotation.
    if (b.type == ShapeKey::Type::Character) return btTransform(btQuaternion::getIdentity(), toBt(origin));
    return toBt(origin, b.collider->object().rotation());
}

void PhysicsWorld::Impl::sync(Collider::Body& b) {
    if (b.type == ShapeKey::Type::Mesh) static_cast<MeshCollider*>(b.collider)->fillFromMesh();
    const SceneObject& o = b.collider->object();
    const Mat4& m = o.localToWorld();
    const bool moved = !b.built || m != b.seenMatrix || b.collider->center != b.seenCenter;
    const ShapeKey key = keyOf(b, m != b.seenMatrix || !b.built ? absScale(o.lossyScale()) : b.key.scale);
    b.seenCenter = b.collider->center;
    const BodyMode mode = modeOf(b);
    const bool trigger = b.collider->isTrigger && b.type != ShapeKey::Type::Character;
    // Between kinematic and dynamic the body itself can stay; anything else makes it anew.
    const bool rigidSwitch = b.rigid() && (mode == BodyMode::Kinematic || mode == BodyMode::Dynamic);
    if (!b.built || key != b.key || trigger != b.trigger || (mode != b.mode && !rigidSwitch)) {
        b.seenMatrix = m;
        b.layer = o.layer();
        b.trigger = trigger;
        if (!trigger) b.inside.clear();
        rebuild(b, key, mode);
        return;
    }
    if (!b.object) return;
    if (mode != b.mode) {
        // NOTE: Bullet needs a body to leave the world while it changes between kinematic
        // and dynamic, and to come back with its new mass and flags.
        removeFromWorld(b);
        btRigidBody* r = b.rigid();
        b.mode = mode;
        if (mode == BodyMode::Kinematic) {
            r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            r->setMassProps(0, btVector3(0, 0, 0));
            r->setLinearVelocity(btVector3(0, 0, 0));
            r->setAngularVelocity(btVector3(0, 0, 0));
            r->forceActivationState(DISABLE_DEACTIVATION);
        } else {
            // Bullet gave the kinematic body the speed of its last move; a released body starts still.
            r->setCollisionFlags(r->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            r->setLinearVelocity(btVector3(0, 0, 0));
            r->setAngularVelocity(btVector3(0, 0, 0));
            r->forceActivationState(ACTIVE_TAG);
            r->setDeactivationTime(0);
        }
        b.rigidSettings = Vec4(-1.0f);
        applyRigidSettings(b);  // gives a dynamic body its mass back
        r->updateInertiaTensor();
        b.layer = o.layer();
        place(b, m);
        b.seenMatrix = m;
        addToWorld(b);
        return;
    }
    if (o.layer() != b.layer) {
        // The collision group lives in the broadphase entry: make that again.
        b.layer = o.layer();
        if (b.inWorld) {
            removeFromWorld(b);
            addToWorld(b);
        }
    }
    applyRigidSettings(b);
    if (moved) place(b, m);
    b.seenMatrix = m;
}

void PhysicsWorld::Impl::rebuild(Collider::Body& b, const ShapeKey& key, BodyMode mode) {
    removeFromWorld(b);
    b.object.reset();
    b.shape.reset();
    b.meshData.reset();
    b.key = key;
    b.mode = mode;
    b.built = true;
    b.rigidSettings = Vec4(-1.0f);

    const Vec3 s = key.scale;
    btCollisionShape* shape = nullptr;
    switch (key.type) {
    case ShapeKey::Type::None: break;
    case ShapeKey::Type::Box: {
        const Vec3 half = glm::max(glm::abs(Vec3(key.dims) * s) * 0.5f, Vec3(kMinExtent));
        shape = new btBoxShape(toBt(half));
        break;
    }
    case ShapeKey::Type::Sphere: shape = new btSphereShape(std::max(std::fabs(key.dims.x) * std::max({s.x, s.y, s.z}), kMinExtent)); break;
    case ShapeKey::Type::Capsule: {
        const int axis = std::clamp(static_cast<int>(key.dims.z), 0, 2);
        const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
        shape = capsule(axis, std::fabs(key.dims.x) * across, std::fabs(key.dims.y) * s[axis]);
        break;
    }
    case ShapeKey::Type::Character:
        shape = capsule(1, std::fabs(key.dims.x) * std::max(s.x, s.z), std::fabs(key.dims.y) * s.y);
        break;
    case ShapeKey::Type::Mesh: {
        const auto& mesh = static_cast<const MeshCollider&>(*b.collider);
        b.meshVertices.clear();
        b.meshIndices.clear();
        for (const Vec3& v : mesh.vertices) {
            b.meshVertices.push_back(v.x * s.x);
            b.meshVertices.push_back(v.y * s.y);
            b.meshVertices.push_back(v.z * s.z);
        }
        const int n = static_cast<int>(mesh.vertices.size());
        int dropped = 0;
        for (std::size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
            const int a = mesh.triangles[i], c = mesh.triangles[i + 1], d = mesh.triangles[i + 2];
            if (a < 0 || c < 0 || d < 0 || a >= n || c >= n || d >= n) {
                ++dropped;
                continue;
            }
            b.meshIndices.insert(b.meshIndices.end(), {a, c, d});
        }
        if (dropped || mesh.triangles.size() % 3)
            Log::warn("MeshCollider on \"{}\": {} triangle(s) name vertices that do not exist{}; left out",
                      b.collider->object().name(), dropped, mesh.triangles.size() % 3 ? " (or are incomplete)" : "");
        if (b.meshIndices.empty()) break;
        b.meshData = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(b.meshIndices.size() / 3), b.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            n, b.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        shape = new btBvhTriangleMeshShape(b.meshData.get(), true);
        break;
    }
    }
    if (!shape) return;  // an empty mesh: nothing to collide with
    b.shape.reset(shape);

    const btTransform pose = poseOf(b, b.seenMatrix);
    if (mode == BodyMode::Dynamic || mode == BodyMode::Kinematic) {
        const float mass = mode == BodyMode::Dynamic ? std::max(b.rigidbody->mass, kMinMass) : 0.0f;
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        auto* r = new btRigidBody(info);
        b.object.reset(r);
        if (mode == BodyMode::Kinematic) {
            r->setCollisionFlags(r->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            r->setActivationState(DISABLE_DEACTIVATION);
        } else {
            // Fast, small bodies (grenades, shells) would otherwise pass through thin walls.
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            const btVector3 e = (hi - lo) * 0.5f;
            const float smallest = std::min({e.x(), e.y(), e.z()});
            r->setCcdMotionThreshold(smallest * 0.5f);
            r->setCcdSweptSphereRadius(smallest * 0.5f);
        }
        applyRigidSettings(b);
    } else {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(pose);
        o->setInterpolationWorldTransform(pose);
        if (mode == BodyMode::Character) {
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_CHARACTER_OBJECT);
            o->setActivationState(DISABLE_DEACTIVATION);
        } else {
            o->setCollisionFlags(o->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            o->setActivationState(ISLAND_SLEEPING);  // as Bullet keeps its static bodies
        }
        b.object = std::move(o);
    }
    if (b.trigger) b.object->setCollisionFlags(b.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b.object->setUserPointer(&b);
    addToWorld(b);
}

void PhysicsWorld::Impl::addToWorld(Collider::Body& b) {
    if (!b.object || b.inWorld || staysOutOfWorld(b)) return;
    const int group = static_cast<int>(1u << std::clamp(b.layer, 0, 31));
    const int mask = -1;
    if (btRigidBody* r = b.rigid()) {
        world->addRigidBody(r, group, mask);
        // Adding hands the body the world's gravity; a body without gravity keeps none.
        if (b.rigidbody && !b.rigidbody->useGravity) r->setGravity(btVector3(0, 0, 0));
    } else {
        world->addCollisionObject(b.object.get(), group, mask);
    }
    b.inWorld = true;
}

void PhysicsWorld::Impl::removeFromWorld(Collider::Body& b) {
    if (!b.inWorld) return;
    if (btRigidBody* r = b.rigid()) world->removeRigidBody(r);
    else world->removeCollisionObject(b.object.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::applyRigidSettings(Collider::Body& b) {
    Rigidbody* rb = b.rigidbody;
    btRigidBody* r = b.rigid();
    if (!rb || !r || b.mode != BodyMode::Dynamic) return;
    const Vec4 settings(rb->mass, rb->drag, rb->angularDrag, rb->useGravity ? 1.0f : 0.0f);
    if (settings == b.rigidSettings) return;
    b.rigidSettings = settings;
    const float mass = std::max(rb->mass, kMinMass);
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(mass, inertia);
    r->setMassProps(mass, inertia);
    r->updateInertiaTensor();
    // Bullet keeps (1 - damping) of the speed per second; drag is a rate: e^-drag a second.
    r->setDamping(1.0f - std::exp(-std::max(rb->drag, 0.0f)), 1.0f - std::exp(-std::max(rb->angularDrag, 0.0f)));
    if (rb->useGravity) {
        r->setFlags(r->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r->setGravity(world->getGravity());
    } else {
        r->setFlags(r->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r->setGravity(btVector3(0, 0, 0));
    }
    r->activate(true);
}

void PhysicsWorld::Impl::place(Collider::Body& b, const Mat4& m) {
    if (!b.object) return;
    const btTransform pose = poseOf(b, m);
    btCollisionObject& o = *b.object;
    o.setWorldTransform(pose);
    // A kinematic body keeps its previous pose there: Bullet derives its velocity from the two.
    if (b.mode != BodyMode::Kinematic) o.setInterpolationWorldTransform(pose);
    if (b.mode == BodyMode::Dynamic) o.activate(true);
    if (b.inWorld) world->updateSingleAabb(&o);
}

void PhysicsWorld::Impl::writeBack() {
    for (auto& bp : bodies) {
        Collider::Body& b = *bp;
        btRigidBody* r = b.rigid();
        if (!r || b.mode != BodyMode::Dynamic || !b.inWorld) continue;
        const btTransform& t = r->getWorldTransform();
        if (!r->isActive()) continue;  // asleep: it did not move
        const Quat q = glm::normalize(fromBt(t.getRotation()));
        const Vec3 p = fromBt(t.getOrigin());
        SceneObject& o = b.collider->object();
        // The body sits at the collider's centre; the object is that far behind it.
        const Vec3 offset = q * (b.key.scale * b.collider->center);
        o.setPositionAndRotation(p - offset, q);
        b.seenMatrix = o.localToWorld();
    }
}

// --- triggers ---

namespace {

struct TriggerContacts : btCollisionWorld::ContactResultCallback {
    const Collider::Body* self;
    std::vector<std::pair<std::uint64_t, Handle>>& found;
    TriggerContacts(const Collider::Body& b, std::vector<std::pair<std::uint64_t, Handle>>& out) : self(&b), found(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o->hasContactResponse()) return false;  // other triggers
        const Collider::Body* b = PhysicsWorld::Impl::bodyOf(o);
        return b && !related(*b, *self);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Reported points include near misses within Bullet's contact threshold; a collider
        // only touching the volume (a trigger resting flush on the ground) is not inside.
        if (cp.getDistance() > -kInside) return 0;
        const btCollisionObject* other = a->getCollisionObject() == self->object.get() ? b->getCollisionObject() : a->getCollisionObject();
        if (const Collider::Body* ob = PhysicsWorld::Impl::bodyOf(other)) found.emplace_back(ob->serial, ob->handle);
        return 0;
    }
};

struct TriggerEvent {
    Handle trigger;
    std::uint64_t triggerSerial;
    Handle other;
    std::uint64_t otherSerial;
    bool enter;
};

// Tells every live component of `object` that `other` entered or left.
void notify(SceneObject& object, Collider& other, bool enter) {
    if (!object.activeInHierarchy()) return;
    const auto& components = object.components();
    // By index: a step may add components to the object.
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (enter) guarded(c, "triggerEnter", [&] { c->triggerEnter(other); });
        else guarded(c, "triggerExit", [&] { c->triggerExit(other); });
    }
}

}  // namespace

void PhysicsWorld::Impl::updateTriggers() {
    std::vector<TriggerEvent> events;
    std::vector<std::pair<std::uint64_t, Handle>> now;
    for (auto& bp : bodies) {
        Collider::Body& b = *bp;
        if (!b.trigger || !b.object) continue;
        now.clear();
        TriggerContacts found(b, now);
        world->contactTest(b.object.get(), found);
        std::sort(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        now.erase(std::unique(now.begin(), now.end(), [](const auto& x, const auto& y) { return x.first == y.first; }), now.end());
        // Both lists are sorted by serial: one walk finds who left and who came.
        std::size_t i = 0, j = 0;
        while (i < b.inside.size() || j < now.size()) {
            if (j == now.size() || (i < b.inside.size() && b.inside[i].first < now[j].first)) {
                events.push_back({b.handle, b.serial, b.inside[i].second, b.inside[i].first, false});
                ++i;
            } else if (i == b.inside.size() || now[j].first < b.inside[i].first) {
                events.push_back({b.handle, b.serial, now[j].second, now[j].first, true});
                ++j;
            } else {
                ++i;
                ++j;
            }
        }
        b.inside.swap(now);
    }
    // Delivered after every trigger has been looked at: the steps may switch colliders off.
    // A collider disabled and enabled again since is a new entry: the serial tells.
    auto live = [](Handle h, std::uint64_t serial) -> Collider* {
        auto* c = static_cast<Collider*>(static_cast<Component*>(Referable::resolve(h)));
        return c && c->body_ && c->body_->serial == serial ? c : nullptr;
    };
    for (const TriggerEvent& e : events) {
        Collider* t = live(e.trigger, e.triggerSerial);
        Collider* o = live(e.other, e.otherSerial);
        if (!t || !o) continue;
        notify(t->object(), *o, e.enter);
        t = live(e.trigger, e.triggerSerial);
        o = live(e.other, e.otherSerial);
        if (!t || !o) continue;
        notify(o->object(), *t, e.enter);
    }
}

namespace {
[[maybe_unused]] const bool registered = EngineSystem::registerBuiltIn(
    100, [](Engine& engine) -> std::unique_ptr<EngineSystem> { return std::make_unique<PhysicsWorld>(engine); });
}  // namespace

}  // namespace rl

#pragma once
// The Bullet side of the physics world. Private to engine/physics/ (and the physics
// benchmark, which races our queries against Bullet's own on the same world): everything
// else goes through engine/physics/physics.h.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/physics.h"

namespace rl {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

// What a collider is made of, to tell when its Bullet shape must be made again.
struct ShapeKey {
    enum class Type : std::uint8_t { None, Box, Sphere, Capsule, Mesh, Character };
    Type type = Type::Box;
    Vec3 scale{1.0f};   // the object's world scale (absolute values)
    Vec4 dims{0.0f};    // size / radius / radius, height, direction / character radius, height
    std::size_t vertexCount = 0, triangleCount = 0;
    friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

// How the world treats a collider's Bullet object.
enum class BodyMode : std::uint8_t {
    Static,     // follows its object; not simulated
    Kinematic,  // a kinematic rigid body: follows its object, pushes dynamic bodies
    Dynamic,    // simulated; writes its pose back to its object
    Character,  // a character controller's capsule: moved by CharacterController::move
};

struct Collider::Body {
    Collider* collider = nullptr;
    Handle handle;               // the collider's, for trigger pairs that outlive it
    std::uint64_t serial = 0;    // unique per registration
    std::size_t index = 0;       // place in the world's list
    ShapeKey::Type type = ShapeKey::Type::Box;

    bool built = false;          // shape and Bullet object made
    bool pending = false;        // registered since the last sync
    bool inWorld = false;        // added to the Bullet world
    bool trigger = false;
    BodyMode mode = BodyMode::Static;
    int layer = -1;
    Rigidbody* rigidbody = nullptr;  // drives this body (on the collider's own object)

    ShapeKey key;
    std::unique_ptr<btCollisionShape> shape;
    // A mesh collider's triangles, in the layout Bullet reads them from.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshData;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody for Kinematic and Dynamic

    // The object's localToWorld and the collider's centre when this body last took or wrote
    // its pose.
    Mat4 seenMatrix{0.0f};
    Vec3 seenCenter{0.0f};
    // The body settings last applied (mass, drag, angular drag, gravity).
    Vec4 rigidSettings{-1.0f};

    // For triggers: the colliders inside after the last fixed step, by (serial, handle),
    // sorted by serial.
    std::vector<std::pair<std::uint64_t, Handle>> inside;

    btRigidBody* rigid() const { return mode == BodyMode::Kinematic || mode == BodyMode::Dynamic ? static_cast<btRigidBody*>(object.get()) : nullptr; }
};

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<Collider::Body>> bodies;
    std::vector<Collider::Body*> pendingBodies;
    std::uint64_t nextSerial = 1;
    std::int64_t steps = 0;

    // Reused by queries: what a ray's bounds test found, and a sphere for overlaps.
    std::vector<std::pair<float, const btCollisionObject*>> rayCandidates;
    std::unique_ptr<btSphereShape> probeShape;
    std::unique_ptr<btCollisionObject> probe;

    btCollisionWorld& bulletWorld() { return *world; }
    // The body a Bullet object stands for (every object we add carries one).
    static Collider::Body* bodyOf(const btCollisionObject* o) { return static_cast<Collider::Body*>(o->getUserPointer()); }
    // The Bullet body a rigid body drives now, if any.
    static btRigidBody* rigidOf(const Rigidbody& rb) { return rb.body_ && rb.body_->rigidbody == &rb ? rb.body_->rigid() : nullptr; }

    // --- registration (physics_world.cpp) ---
    void add(Collider& c);
    // `handOver`: let another collider on the object carry its rigid body (not while the
    // collider is being freed, when its object may be going too).
    void remove(Collider& c, bool handOver = true);
    void attach(Rigidbody& rb);   // a rigid body became live
    void detach(Rigidbody& rb);   // it stopped being live
    // Makes the bodies registered since the last sync (queries call it: new colliders are
    // seen at once).
    void flushPending() {
        if (!pendingBodies.empty()) flushPendingNow();
    }
    void flushPendingNow();

    // --- keeping Bullet in step with the scene ---
    void syncAll();
    void sync(Collider::Body& b);
    void rebuild(Collider::Body& b, const ShapeKey& key, BodyMode mode);
    void destroyObject(Collider::Body& b);
    void addToWorld(Collider::Body& b);
    void removeFromWorld(Collider::Body& b);
    void applyRigidSettings(Collider::Body& b);
    void place(Collider::Body& b, const Mat4& m);
    void writeBack();
    void updateTriggers();
    // The Bullet pose of a collider on an object with this localToWorld.
    btTransform poseOf(const Collider::Body& b, const Mat4& m) const;

    // --- queries (physics_queries.cpp) ---
    // The ray length to use for `maxDistance`: never beyond the far side of the world.
    float reach(Vec3 origin, float maxDistance) const;
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float maxDistance, std::uint32_t mask);
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask);
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t mask);

    // --- character controllers (character_controller.cpp) ---
    std::uint8_t move(CharacterController& cc, Vec3 motion);
};

// For the benchmark: Bullet's own world under the running engine's physics.
inline btCollisionWorld& bulletWorld() { return PhysicsWorld::current().impl().bulletWorld(); }

}  // namespace rl

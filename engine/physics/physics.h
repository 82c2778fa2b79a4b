#pragma once
// Physics on Bullet, in the game's own terms. Nothing outside engine/physics/ includes
// Bullet's headers.
//
// Colliders are components and follow their object's world pose and active flag. Static
// and kinematic colliders, and the poses that queries see, are brought up to date once per
// frame before the frame steps and at each fixed step: a collider moved by a frame step is
// seen by ray casts from the next frame on (or the next fixed step). Dynamic rigid bodies
// are simulated in fixed steps of 0.02 s of game time and write their pose back to their
// object. Trigger entry and exit are delivered after the fixed step in which they happen,
// to the components of both objects (Component::triggerEnter / triggerExit).
//
// Guarantees, in more detail:
// - A collider is in the world while it is enabled and its object is active; a collider made
//   or enabled during a frame is seen by queries at once, with the fields it has when the
//   query runs (so code may add a collider and then set its size).
// - Shapes follow the designer fields and the object's world scale (lossyScale): a box scales
//   per axis; a sphere by the largest axis; a capsule's radius by the larger of its two cross
//   axes and its height by its own axis. `center` is an offset in the object's local space.
// - The collision group of a collider is 1 << its object's layer; queries take a layer mask.
// - One collider per rigid body: a Rigidbody takes the first enabled collider on its own
//   object (not a character controller) as its shape. Further colliders on that object, and
//   colliders on its children, follow their objects like static colliders and do not add to
//   the body. Triangle meshes cannot be simulated: a Rigidbody over a MeshCollider moves it
//   kinematically.
// - Queries never hit triggers. A ray that starts inside a box, sphere or capsule does not
//   hit it (a mesh has no inside: its faces are hit from either side). A direction of zero length hits nothing; an infinite distance reaches the
//   far side of the world.
// - Triggers notice every collider that is not a trigger and not part of the trigger's own
//   thing (its object, a parent or a child): static, kinematic, dynamic and character
//   controllers. A collider must reach into the volume; touching its surface is not inside.
//   Entry is reported once per entry; exit when the other collider leaves. When either
//   collider is disabled or removed while inside, the pair is forgotten without an exit.
// - A rigid body never collides with the colliders of its own object, parents or children.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/math.h"
#include "engine/engine.h"
#include "engine/scene/component.h"

namespace rl {

class Rigidbody;
class PhysicsWorld;

// An axis-aligned box in world space: its centre and half its size along each axis.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return 2.0f * extents; }
};

// Layer 2 is "ignore ray cast": left out of the default mask.
inline constexpr std::uint32_t kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xFFFFFFFFu;
inline constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The physics world of an engine: one per engine, made with it (a built-in engine system).
// Reach it with PhysicsWorld::current() or Engine::current().system<PhysicsWorld>().
class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world of the running engine; throws std::logic_error when no engine runs.
    static PhysicsWorld& current();
    static bool exists() { return current_ != nullptr; }

    // Frame moments: colliders take their objects' poses before the frame steps; a fixed
    // step syncs them, simulates one step of exactly `seconds`, writes dynamic bodies back to
    // their objects and then delivers trigger entries and exits.
    void beforeFrameSteps() override;
    void fixedStep(float seconds) override;

    // Brings every collider up to date with its object now (pose, shape, layer, body
    // settings), as the frame does before its steps.
    void syncColliders();

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    // Colliders in play (enabled, on active objects), triggers included.
    int colliderCount() const;
    // Fixed steps simulated since the world was made.
    std::int64_t stepCount() const;

    // Bullet-side state; defined in engine/physics/physics_world.h, for engine/physics/ only.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    static inline PhysicsWorld* current_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0.0f};  // in the object's local space

    Collider() = default;
    // A copy is a new collider: it joins the world through its own onEnable.
    Collider(const Collider& other) : Component(other), isTrigger(other.isTrigger), center(other.center) {}
    ~Collider() override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The rigid body on this object or the nearest ancestor, if any.
    Rigidbody* attachedRigidbody() const;
    // Whether the collider is in the physics world now (enabled, object active).
    bool inWorld() const { return body_ != nullptr; }
    // The world-space axis-aligned box around the collider's shape as the world would make it
    // now: from the designer fields, `center` and the object's world pose and scale (a
    // character controller stays upright). Worked out from the fields, so it answers for a
    // disabled collider too; a collider kind without a shape gives a point at its centre.
    Bounds bounds() const;

    // Bullet-side state, owned by the world; opaque outside engine/physics/.
    struct Body;

protected:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend struct PhysicsWorld::Impl;
    Body* body_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
};

// A capsule along the object's local axis `direction` (0 = X, 1 = Y, 2 = Z); `height` is the
// full height, caps included.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

// A static triangle mesh (terrain, buildings), in the object's local space. The mesh is
// read when the collider is enabled (and when the number of vertices or triangles changes);
// triangles naming a vertex that does not exist are left out with one warning.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three vertex indices per triangle
    // A mesh of the primitives by name ("terrain"): fills vertices and triangles when the
    // collider is enabled with none of its own, so the ground stands where it is drawn.
    std::string mesh;

    void onEnable() override;
    // Takes the named mesh's triangles if the collider has none yet (also when `mesh` is set
    // after the collider joined the world: the world asks before it reads the triangles).
    void fillFromMesh();
};

enum class ForceMode : std::uint8_t { Force, Impulse, Acceleration, VelocityChange };

// A simulated body over the collider of its own object. Forces, impulses and velocity
// changes wake a sleeping body. A kinematic body follows its object and ignores forces.
// Changing the fields directly takes effect at the next sync (the next fixed step, or the
// frame's start); the setters take effect at once.
class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;            // linear damping per second: 1 loses about 63 % of the speed a second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other)
        : Component(other), mass(other.mass), drag(other.drag), angularDrag(other.angularDrag),
          useGravity(other.useGravity), isKinematic(other.isKinematic) {}
    ~Rigidbody() override;

    void onEnable() override;
    void onDisable() override;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 w);
    void setKinematic(bool kinematic);
    void setMass(float m);

    // Forces and torques act for one physics step; in world axes or the body's own.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // A force at a world point: it also turns the body about its centre of mass (the turn is
    // exact for Force and Impulse; the other modes scale it the same way).
    void addForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A push away from `position`, fading linearly to nothing at `radius`; the upward
    // modifier lowers the point the push seems to come from, lifting the body. The distance
    // is measured from `position` to the body's centre; a body at or beyond `radius` (or any
    // body, when `radius` is not positive) gets nothing.
    void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    void wakeUp();
    bool isSleeping() const;

    // Whether a collider gives this body a shape in the world now.
    bool hasBody() const { return body_ != nullptr; }

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend struct PhysicsWorld::Impl;
    Collider::Body* body_ = nullptr;  // the collider body this drives, if any
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0;
    SceneObject& object() const { return collider->object(); }
    Rigidbody* rigidbody() const { return collider->attachedRigidbody(); }
};

// Queries on the active scene's physics world. Triggers are not hit by queries.
class Physics {
public:
    static bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit = nullptr, float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers);
    // Every collider the ray crosses, nearest first (one hit per collider: where the ray
    // first meets it).
    static std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                              std::uint32_t layerMask = kDefaultRaycastLayers);
    // Whether anything lies on the segment from start to end; `hit` gets the first.
    static bool linecast(Vec3 start, Vec3 end, RaycastHit* hit = nullptr, std::uint32_t layerMask = kDefaultRaycastLayers);
    // Colliders touching or inside the sphere, each once, in no particular order.
    static std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers);
    static Vec3 gravity();
    static void setGravity(Vec3 g);
};

// What a character controller touched in its last move.
enum CollisionFlags : std::uint8_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

// The capsule mover: an upright capsule (centre in local space, full height, radius) that
// moves by a displacement with collide-and-slide, climbs steps up to `stepOffset`, stands on
// slopes up to `slopeLimit` degrees and slides off steeper ones. It is itself a collider for
// triggers and for queries of other objects.
//
// - move() writes the object's world position. It never passes through a collider, however
//   long the motion; it slides along what it meets, keeping the part of the motion along
//   the surface.
// - Each sweep stops `skinWidth` short of what it meets (measured along the surface's
//   normal), so the capsule rests up to that much above the ground; a move that starts
//   inside something (a body moved into it, a taller capsule) first pushes it out.
// - Grounded: the downward part of this move touched a walkable surface (within the skin),
//   or the move slid up a walkable one. A move with an upward part is not grounded unless
//   it climbs a walkable slope. Steeper surfaces count as sides.
// - Steps up to `stepOffset` are climbed while the controller was grounded; walking off an
//   edge no higher than `stepOffset`, or down a walkable slope, keeps it on the ground.
// - Changing centre, height or radius takes effect at the next move (and for others'
//   queries from the next frame).
// - A disabled controller, or one on an inactive object, does not move.
class CharacterController : public Collider {
public:
    float height = 2;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    float slopeLimit = 45;
    float skinWidth = 0.08f;

    std::uint8_t move(Vec3 motion);
    bool isGrounded() const { return grounded_; }
    // The velocity of the last move: its actual displacement over the frame time.
    Vec3 velocity() const { return velocity_; }
    std::uint8_t collisionFlags() const { return flags_; }

private:
    friend struct PhysicsWorld::Impl;
    bool grounded_ = false;
    Vec3 velocity_{0.0f};
    std::uint8_t flags_ = CollidedNone;
};

}  // namespace rl

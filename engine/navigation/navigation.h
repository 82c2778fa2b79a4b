#pragma once
// Navigation on Recast/Detour. When a scene has been loaded, a navigation mesh is built from
// its static walkable geometry: every enabled collider that is not a trigger and has no rigid
// body or navigation agent on its object or above it. Navigation agents then
// move their objects over that mesh on a crowd, keeping them on the mesh; an agent never
// crosses to a part of the mesh it cannot reach (an unconnected island).
//
// Guarantees, in more detail:
// - The mesh is built from the colliders of active objects that are enabled, not triggers,
//   not character controllers and have no Rigidbody or NavMeshAgent on their object or an
//   ancestor (what moves is no ground, and an agent's own body must not cut a hole round it). Boxes,
//   spheres and capsules count as solid boxes around them (nothing is walkable inside one);
//   mesh colliders count triangle by triangle, from either side (as physics sees them).
//   Surfaces no steeper than NavMeshSettings::maxSlope, with agentHeight of room above them,
//   are walkable, shrunk by agentRadius from walls and edges.
// - A synchronous load builds the mesh on the main thread once the scene is made; an
//   asynchronous load builds it on its loader thread from the scene file, and the mesh is
//   taken when the scene is made unless the objects' awake steps changed the static geometry
//   (then it is built again on the spot). rebuild() builds it for scenes made in code. The
//   tiles are voxelised on worker threads, and the mesh does not depend on their timing. Agents enabled before a mesh exists, or while the
//   mesh still belongs to the previous scene, join the crowd when the mesh is built.
// - Positions given and returned are world positions of the walkable surface (an agent's
//   object stands on it), within half a cell height of the real surface (exact for floors
//   at whole cell heights above the lowest collider).
// - An agent's object is placed at the agent's position every frame, after the frame steps:
//   the crowd owns the position, so move an agent by warp(), not by setPosition (which the
//   next frame overrides).
// - A destination that cannot be reached (another island) is replaced by the reachable point
//   of the mesh nearest to it: the agent walks there and stops.
// - An agent accelerates and brakes at its acceleration, and arrives when the path left to its
//   destination is no longer than max(stoppingDistance, kArrivalDistance); hasPath() is then
//   false and the agent stops (it is slow enough by then to stand still a frame or two later).
//   setStopped(true) stands it still at once.
//
// Nothing outside engine/navigation/ (and its private navigation_impl.h) includes Recast's
// or Detour's headers.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/engine.h"
#include "engine/scene/component.h"

namespace rl {

struct AgentOps;
namespace nav {
struct Geometry;
struct BuiltMesh;
}  // namespace nav

// How the mesh is cut for the agents that walk it.
struct NavMeshSettings {
    float agentRadius = 0.4f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;  // steps an agent walks up
    float maxSlope = 45;    // degrees
    float cellSize = 0.3f;  // horizontal voxel size
    float cellHeight = 0.2f;
    float tileSize = 64;  // cells per tile side; large levels build tile by tile

    bool operator==(const NavMeshSettings&) const = default;
};

class NavMeshAgent : public Component {
public:
    // The smallest distance at which an agent counts as arrived (stoppingDistance 0).
    static constexpr float kArrivalDistance = 0.05f;
    // A destination moved by less than this keeps the path being walked.
    static constexpr float kRetargetDistance = 0.1f;

    float speed = 3.5f;          // top speed, units per second
    float acceleration = 8;      // units per second squared
    float angularSpeed = 120;    // degrees per second the object turns to face its motion
    float stoppingDistance = 0;  // stops this close to the destination
    float radius = 0.4f;
    float height = 2;
    bool updateRotation = true;  // turn the object towards where it moves

    NavMeshAgent() = default;
    // A copy takes the designer fields and the destination, and joins a crowd on its own.
    NavMeshAgent(const NavMeshAgent& other);
    ~NavMeshAgent() override;

    void onEnable() override;
    void onDisable() override;

    // Heads for the nearest point of the mesh to `target`; returns false when no mesh lies
    // near it (the agent then keeps its old destination).
    bool setDestination(Vec3 target);
    Vec3 destination() const { return destination_; }
    // Halted: the agent stands (velocity 0) but keeps its destination; released it goes on.
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    // Distance along the path to the destination (straight-line once on the last corner).
    float remainingDistance() const;
    bool hasPath() const;
    Vec3 velocity() const;
    // Moves the agent (and its object) to the nearest point of the mesh to `position`.
    bool warp(Vec3 position);
    bool isOnNavMesh() const;

private:
    friend class Navigation;
    friend struct AgentOps;
    Vec3 destination_{0.0f};
    bool stopped_ = false;
    int agent_ = -1;               // index in the crowd, -1 when not on one
    bool hasDestination_ = false;  // set by setDestination, kept until arrival
    bool arrived_ = false;
    bool listed_ = false;  // in the navigation's list of live agents
    Vec3 goal_{0.0f};      // where it walks: destination_, or the nearest reachable point
};

// The navigation system of the running engine (an engine system; queries for tests and tools).
class Navigation : public EngineSystem {
public:
    explicit Navigation(Engine& engine);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    static Navigation* current();
    static inline NavMeshSettings settings{};  // used by the next build

    // Rebuilds the mesh of the active scene from its static geometry now.
    void rebuild();
    bool hasMesh() const;
    // The nearest point of the mesh within `searchRadius` (horizontal) of `point`, if any.
    bool nearestPoint(Vec3 point, Vec3* onMesh, float searchRadius = 2) const;
    // Whether a path joins the two points (both snapped to the mesh).
    bool connected(Vec3 from, Vec3 to) const;
    // The corners of the shortest path from `from` to `to` (both snapped to the mesh), ending
    // at the reachable point nearest `to`; empty when either lies off the mesh.
    std::vector<Vec3> findPath(Vec3 from, Vec3 to) const;
    int polygonCount() const;
    // Tiles of the mesh that hold polygons.
    int tileCount() const;

    PrepareJob prepareJob() override;
    void sceneLoaded(Scene& scene, ScenePreparation* prepared) override;
    void afterFrameSteps() override;

    // Detour-side state; defined in engine/navigation/navigation_impl.h, for engine/navigation/ only.
    struct Impl;

private:
    friend class NavMeshAgent;
    // Takes a built mesh as the active scene's (null mesh: nothing walkable).
    void adopt(const nav::Geometry& geometry, nav::BuiltMesh built);
    static inline Navigation* current_ = nullptr;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl

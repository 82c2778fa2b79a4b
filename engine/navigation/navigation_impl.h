#pragma once
// Navigation internals: the Detour objects behind rl::Navigation and the mesh builder.
// Private to engine/navigation/.
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "engine/navigation/navigation.h"

namespace rl {

class Scene;
struct SceneBlueprint;

namespace nav {

struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryDeleter>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdDeleter>;

// The polygon flag every walkable polygon carries.
// NOTE: Detour's default query filter rejects polygons whose flags are 0.
inline constexpr unsigned short kWalkFlag = 1;

// A solid box in world space (box colliders, and the boxes around spheres and capsules):
// its inside is filled, so that nothing counts as walkable within it.
struct Solid {
    Vec3 center{0.0f};
    Vec3 axes[3]{kRight, kUp, kForward};  // unit length
    Vec3 half{0.0f};
};

// The static walkable geometry of a scene, in world space.
struct Geometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    std::vector<Solid> solids;
    Vec3 bmin{0.0f}, bmax{0.0f};
    int triangleCount() const { return static_cast<int>(tris.size() / 3); }
};

// Colliders that make up the mesh: enabled, not triggers, not character controllers, on
// active objects without a rigid body on them or above them.
Geometry gatherGeometry(const Scene& scene);
// The same, from a scene file before its objects are made (for the loader thread): what the
// file says, before any component's awake step has moved or added anything.
Geometry gatherGeometry(const SceneBlueprint& blueprint);
bool sameGeometry(const Geometry& a, const Geometry& b);

struct BuiltMesh {
    MeshPtr mesh;  // null when nothing is walkable
    int tiles = 0;
    int polygons = 0;
    float yOffset = 0;  // Detour heights are world heights raised by this much
};
BuiltMesh buildMesh(const Geometry& geometry, const NavMeshSettings& settings);

}  // namespace nav

struct Navigation::Impl {
    nav::MeshPtr mesh;
    nav::QueryPtr query;  // for Navigation's queries and the agents' own questions
    nav::CrowdPtr crowd;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    float crowdRadius = 0;
    // The scene the mesh was built from; agents of another scene wait for its mesh.
    const Scene* scene = nullptr;
    // NOTE: Recast's surface sits above the floor it stands for (up to a cell height); Detour
    // positions are world positions raised by this much.
    float yOffset = 0;
    int tiles = 0;
    int polygons = 0;
    // Island (connected part of the mesh) of each polygon, by tile and polygon index.
    std::vector<std::vector<int>> islands;
    // Live agents, in the order they were enabled.
    std::vector<NavMeshAgent*> agents;
};

}  // namespace rl

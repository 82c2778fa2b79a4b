#pragma once
// The meshes the game draws, made in code from primitives and known by asset name. The window's
// renderer uploads them and the headless frame count reads their triangle counts, so both
// agree on what a frame costs.
//
// Every mesh has unit size and is centred on the origin, in the object's local space:
//   "cube"      1 x 1 x 1
//   "sphere"    radius 0.5
//   "cylinder"  1 wide, 2 high (y from -1 to 1), like a capsule collider's default
//   "capsule"   1 wide, 2 high, caps included
//   "cone"      base 1 wide at y = -0.5, tip at y = 0.5
//   "plane"     1 x 1 on XZ, facing +Y
//   "quad"      1 x 1 on XY, facing -Z (towards a camera that looks along +Z at it)
//   "terrain"   1 x 1 on XZ, heights from 0 to 1: flat (height 0) in the middle half of each
//               side, rising into noise hills towards the rim. Scale the object to size it,
//               e.g. (400, 12, 400): a 200 x 200 flat floor at y = 0 ringed by hills up to 12.
//
// Triangles wind so that cross(b - a, c - a) points along the outward face normal. The world
// is left-handed, so seen from outside that is clockwise on screen.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math.h"

namespace rl {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

struct MeshData {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    // A skinned mesh (a model's character): per vertex, four bones of its model's skeleton and
    // their weights (summing to 1); empty for every other mesh.
    std::vector<Vec4> joints;  // bone numbers, as floats (exact up to far beyond any skeleton)
    std::vector<Vec4> weights;
    bool skinned() const { return !joints.empty(); }
    int triangles() const { return static_cast<int>(indices.size() / 3); }
};

// The names above, in that order.
const std::vector<std::string>& primitiveMeshNames();
// The mesh of that name, or null when no primitive has it. Built once, on first use.
const MeshData* findPrimitiveMesh(std::string_view name);

// The height (0 to 1) of the ground the "terrain" mesh follows, at (x, z) in its own 1 x 1
// space; the mesh matches it exactly at its grid points. For colliders and placement.
float terrainHeight(float x, float z);
// Grid cells along each side of the "terrain" mesh.
inline constexpr int kTerrainCells = 64;

}  // namespace rl

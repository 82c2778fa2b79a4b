#pragma once
// The mesh-combine utility: many placed meshes become one, in the space the caller chooses.
#include <memory>
#include <vector>

#include "engine/base/math.h"
#include "engine/render/primitive_meshes.h"

namespace meshcombine {

// One mesh to merge: the source (shared, not copied), which part of it, and the matrix that
// carries its vertices into the merged mesh's space. Our meshes have one part (0); a larger
// index takes the last part.
struct MeshInstance {
    std::shared_ptr<const rl::MeshData> mesh;
    int subMesh = 0;
    rl::Mat4 transform{1.0f};
};

// Appends the instances' vertices in order (positions by the matrix, normals by its inverse
// transpose, renormalised; texture coordinates copied) and their triangles, offset by the
// vertices already placed. With `optimiseOrder` the triangles are reordered for the vertex
// cache (the same triangles, each with its own winding) — our renderer draws lists, so this
// is what a strip option is worth to it. The result is named "Combined Mesh".
std::shared_ptr<rl::MeshData> combine(const std::vector<MeshInstance>& instances, bool optimiseOrder);

}  // namespace meshcombine

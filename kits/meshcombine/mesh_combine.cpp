/*
 * Bakes each instance's matrix into copied vertices and joins all triangles into one index list,
 * which can then be reordered for the vertex cache.
 */
#include "kits/meshcombine/mesh_combine.h"

#include <meshoptimizer.h>

namespace meshcombine {

std::shared_ptr<rl::MeshData> combine(const std::vector<MeshInstance>& instances, bool optimiseOrder) {
    auto out = std::make_shared<rl::MeshData>();
    out->name = "Combined Mesh";
    // Counted first so the arrays grow once; null meshes are skipped in both passes.
    std::size_t vertices = 0, indices = 0;
    for (const MeshInstance& i : instances)
        if (i.mesh) vertices += i.mesh->vertices.size(), indices += i.mesh->indices.size();
    out->vertices.reserve(vertices);
    out->indices.reserve(indices);
    for (const MeshInstance& i : instances) {
        if (!i.mesh) continue;
        // Taken before this instance's vertices go in: after one 4-vertex mesh, source triangle 0,
        // 1, 2 becomes 4, 5, 6, or 4, 6, 5 when mirrored.
        const auto base = static_cast<std::uint32_t>(out->vertices.size());
        const rl::Mat4& m = i.transform;
        const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(m)));
        for (const rl::MeshVertex& v : i.mesh->vertices)
            out->vertices.push_back({rl::transformPoint(m, v.position), rl::normalizeSafe(normals * v.normal), v.uv});
        // A mirroring matrix turns the faces inside out: swap two corners to keep them facing out.
        const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
        const auto& src = i.mesh->indices;
        // Leftover indices that make no whole triangle are dropped: 7 indices give two triangles.
        for (std::size_t t = 0; t + 2 < src.size(); t += 3) {
            out->indices.push_back(base + src[t]);
            out->indices.push_back(base + src[mirrored ? t + 2 : t + 1]);
            out->indices.push_back(base + src[mirrored ? t + 1 : t + 2]);
        }
    }
    if (optimiseOrder && !out->indices.empty())
        meshopt_optimizeVertexCache(out->indices.data(), out->indices.data(), out->indices.size(), out->vertices.size());
    return out;
}

}  // namespace meshcombine

// Building the navigation mesh: the static colliders of a scene become triangles and solid
// boxes in world space, which Recast voxelises tile by tile (on worker threads; each tile on
// its own, so the result does not depend on thread timing) into one tiled Detour mesh.
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/log.h"
#include "engine/navigation_impl.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"

namespace rl::nav {
namespace {

// Recast's tuning, beside the settings a level chooses.
constexpr float kMaxEdgeLength = 12;             // world units: longest polygon edge along a wall
constexpr float kMaxSimplificationError = 1.3f;  // cells a simplified wall may stray
constexpr int kMinRegionSide = 8;                // cells: smaller lonely patches are dropped
constexpr float kDetailSampleDistance = 6;       // in cells
constexpr float kDetailSampleMaxError = 1;       // in cell heights
constexpr int kVertsPerPoly = 6;

void addSolid(Geometry& g, const Solid& s) {
    if (!(s.half.x > 0 && s.half.y > 0 && s.half.z > 0)) return;
    const int base = static_cast<int>(g.verts.size() / 3);
    for (int i = 0; i < 8; ++i) {
        const Vec3 p = s.center + s.axes[0] * (i & 1 ? s.half.x : -s.half.x) + s.axes[1] * (i & 2 ? s.half.y : -s.half.y) +
                       s.axes[2] * (i & 4 ? s.half.z : -s.half.z);
        g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
    }
    // Corners by bits (x, y, z); each face as two triangles, wound outwards below.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
        for (const auto& t : {std::array<int, 3>{f[0], f[1], f[2]}, std::array<int, 3>{f[0], f[2], f[3]}}) {
            int a = base + t[0], b = base + t[1], c = base + t[2];
            const Vec3 va(g.verts[a * 3], g.verts[a * 3 + 1], g.verts[a * 3 + 2]);
            const Vec3 vb(g.verts[b * 3], g.verts[b * 3 + 1], g.verts[b * 3 + 2]);
            const Vec3 vc(g.verts[c * 3], g.verts[c * 3 + 1], g.verts[c * 3 + 2]);
            // Recast takes cross(b - a, c - a) as the face's normal: make it point outwards.
            if (glm::dot(glm::cross(vb - va, vc - va), (va + vb + vc) / 3.0f - s.center) < 0) std::swap(b, c);
            g.tris.insert(g.tris.end(), {a, b, c});
        }
    }
    g.solids.push_back(s);
}

// The box around a collider's shape, in the same pose and scale rules physics uses.
bool solidOf(const Collider& c, Solid& s) {
    const SceneObject& o = c.object();
    const Vec3 scale = glm::abs(o.lossyScale());
    const Quat rotation = o.rotation();
    s.center = o.transformPoint(c.center);
    for (int i = 0; i < 3; ++i) s.axes[i] = normalizeSafe(rotation * Vec3(i == 0, i == 1, i == 2));
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        s.half = glm::abs(box->size * scale) * 0.5f;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        s.half = Vec3(std::fabs(sphere->radius) * std::max({scale.x, scale.y, scale.z}));
    } else if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        const int axis = std::clamp(cap->direction, 0, 2);
        const float across = axis == 0   ? std::max(scale.y, scale.z)
                             : axis == 1 ? std::max(scale.x, scale.z)
                                         : std::max(scale.x, scale.y);
        const float r = std::fabs(cap->radius) * across;
        s.half = Vec3(r);
        s.half[axis] = std::max(r, std::fabs(cap->height) * scale[axis] * 0.5f);
    } else {
        return false;
    }
    return true;
}

void addMesh(Geometry& g, const MeshCollider& m) {
    const SceneObject& o = m.object();
    const Vec3 scale = glm::abs(o.lossyScale());
    const Quat rotation = o.rotation();
    const Vec3 origin = o.transformPoint(m.center);
    const int base = static_cast<int>(g.verts.size() / 3);
    const int n = static_cast<int>(m.vertices.size());
    for (const Vec3& v : m.vertices) {
        const Vec3 w = origin + rotation * (v * scale);
        g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
    }
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        int a = m.triangles[i], b = m.triangles[i + 1], c = m.triangles[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // physics warns about these
        a += base, b += base, c += base;
        // A mesh has no inside: either side of a triangle can be stood on, so face it upwards.
        const Vec3 wa(g.verts[a * 3], g.verts[a * 3 + 1], g.verts[a * 3 + 2]);
        const Vec3 wb(g.verts[b * 3], g.verts[b * 3 + 1], g.verts[b * 3 + 2]);
        const Vec3 wc(g.verts[c * 3], g.verts[c * 3 + 1], g.verts[c * 3 + 2]);
        if (glm::cross(wb - wa, wc - wa).y < 0) std::swap(b, c);
        g.tris.insert(g.tris.end(), {a, b, c});
    }
}

// --- Recast, tile by tile ---

struct HeightfieldPtr {
    rcHeightfield* p = rcAllocHeightfield();
    ~HeightfieldPtr() { rcFreeHeightField(p); }
};
struct CompactPtr {
    rcCompactHeightfield* p = rcAllocCompactHeightfield();
    ~CompactPtr() { rcFreeCompactHeightfield(p); }
};
struct ContoursPtr {
    rcContourSet* p = rcAllocContourSet();
    ~ContoursPtr() { rcFreeContourSet(p); }
};
struct PolyMeshPtr {
    rcPolyMesh* p = rcAllocPolyMesh();
    ~PolyMeshPtr() { rcFreePolyMesh(p); }
};
struct DetailPtr {
    rcPolyMeshDetail* p = rcAllocPolyMeshDetail();
    ~DetailPtr() { rcFreePolyMeshDetail(p); }
};

struct TileInput {
    std::vector<int> tris;
    std::vector<int> solids;
};

struct TileData {
    unsigned char* data = nullptr;  // dtAlloc'd; the mesh takes it over
    int size = 0;
    int polys = 0;
    bool failed = false;
};

// Fills the columns inside a solid box: Recast rasterises surfaces, so without this the
// hollow inside of a large box would be a walkable room of its own. The filling has no
// area; where its top meets the box's top face, the face's walkable area wins the merge.
void fillSolid(rcContext& ctx, rcHeightfield& hf, const Solid& s, int mergeThreshold) {
    Vec3 ext{0.0f};
    for (int i = 0; i < 3; ++i) ext += glm::abs(s.axes[i]) * s.half[i];
    const Vec3 lo = s.center - ext, hi = s.center + ext;
    const float cs = hf.cs, ch = hf.ch;
    const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - hf.bmin[0]) / cs)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - hf.bmin[0]) / cs)));
    const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - hf.bmin[2]) / cs)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - hf.bmin[2]) / cs)));
    const float range = hf.bmax[1] - hf.bmin[1];
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            // The vertical line through the cell's centre, clipped by the box's three slabs.
            const Vec3 p(hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs, 0.0f,
                         hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs);
            float ylo = -kInfinity, yhi = kInfinity;
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const Vec3& a = s.axes[i];
                const float d = glm::dot(p - s.center, a);
                if (std::fabs(a.y) < 1e-6f) {
                    inside = std::fabs(d) <= s.half[i];
                } else {
                    float t0 = (-s.half[i] - d) / a.y, t1 = (s.half[i] - d) / a.y;
                    if (t0 > t1) std::swap(t0, t1);
                    ylo = std::max(ylo, t0);
                    yhi = std::min(yhi, t1);
                    inside = ylo < yhi;
                }
            }
            if (!inside) continue;
            float smin = ylo - hf.bmin[1], smax = yhi - hf.bmin[1];
            if (smax < 0 || smin > range) continue;
            smin = std::max(smin, 0.0f);
            smax = std::min(smax, range);
            const int ismin = std::clamp(static_cast<int>(std::floor(smin / ch)), 0, RC_SPAN_MAX_HEIGHT);
            const int ismax = std::clamp(static_cast<int>(std::ceil(smax / ch)), ismin + 1, RC_SPAN_MAX_HEIGHT);
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(ismin), static_cast<unsigned short>(ismax), RC_NULL_AREA,
                      mergeThreshold);
        }
    }
}

TileData buildTile(const Geometry& g, const std::vector<unsigned char>& areas, const TileInput& in, rcConfig cfg, int tx,
                   int ty) {
    TileData out;
    if (in.tris.empty()) return out;
    rcContext ctx(false);
    const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = g.bmin.x + static_cast<float>(tx) * tileWorld - border;
    cfg.bmin[2] = g.bmin.z + static_cast<float>(ty) * tileWorld - border;
    cfg.bmax[0] = g.bmin.x + static_cast<float>(tx + 1) * tileWorld + border;
    cfg.bmax[2] = g.bmin.z + static_cast<float>(ty + 1) * tileWorld + border;

    HeightfieldPtr solid;
    if (!solid.p || !rcCreateHeightfield(&ctx, *solid.p, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.failed = true;
        return out;
    }
    for (int t : in.tris) {
        const int* tri = &g.tris[static_cast<std::size_t>(t) * 3];
        rcRasterizeTriangle(&ctx, &g.verts[tri[0] * 3], &g.verts[tri[1] * 3], &g.verts[tri[2] * 3], areas[t], *solid.p,
                            cfg.walkableClimb);
    }
    for (int s : in.solids) fillSolid(ctx, *solid.p, g.solids[s], cfg.walkableClimb);

    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid.p);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid.p);

    CompactPtr chf;
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid.p, *chf.p)) {
        out.failed = true;
        return out;
    }
    if (chf.p->spanCount == 0) return out;
    // Layer partitioning: nearly as fast as monotone (no distance field, a third less time
    // than watershed) without its long thin polygons, and made for tiles of this size.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf.p) ||
        !rcBuildLayerRegions(&ctx, *chf.p, cfg.borderSize, cfg.minRegionArea)) {
        out.failed = true;
        return out;
    }
    ContoursPtr cset;
    if (!cset.p || !rcBuildContours(&ctx, *chf.p, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset.p)) {
        out.failed = true;
        return out;
    }
    if (cset.p->nconts == 0) return out;
    PolyMeshPtr pmesh;
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset.p, cfg.maxVertsPerPoly, *pmesh.p)) {
        out.failed = true;
        return out;
    }
    DetailPtr dmesh;
    if (!dmesh.p || !rcBuildPolyMeshDetail(&ctx, *pmesh.p, *chf.p, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh.p)) {
        out.failed = true;
        return out;
    }
    if (pmesh.p->npolys == 0) return out;
    for (int i = 0; i < pmesh.p->npolys; ++i) {
        if (pmesh.p->areas[i] == RC_WALKABLE_AREA) {
            pmesh.p->areas[i] = 0;
            pmesh.p->flags[i] = kWalkFlag;
        }
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh.p->verts;
    params.vertCount = pmesh.p->nverts;
    params.polys = pmesh.p->polys;
    params.polyAreas = pmesh.p->areas;
    params.polyFlags = pmesh.p->flags;
    params.polyCount = pmesh.p->npolys;
    params.nvp = pmesh.p->nvp;
    params.detailMeshes = dmesh.p->meshes;
    params.detailVerts = dmesh.p->verts;
    params.detailVertsCount = dmesh.p->nverts;
    params.detailTris = dmesh.p->tris;
    params.detailTriCount = dmesh.p->ntris;
    params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
    params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh.p->bmin);
    rcVcopy(params.bmax, pmesh.p->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.failed = true;
        return out;
    }
    out.polys = pmesh.p->npolys;
    return out;
}

int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}
int log2Of(int pow2) {
    int bits = 0;
    while ((1 << bits) < pow2) ++bits;
    return bits;
}

}  // namespace

Geometry gatherGeometry(const Scene& scene) {
    Geometry g;
    scene.forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (Collider* c : o.getComponents<Collider>()) {
            if (!c->enabled() || c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
            // Anything a rigid body carries moves, kinematic or not.
            if (c->attachedRigidbody()) continue;
            if (const auto* m = dynamic_cast<const MeshCollider*>(c)) {
                addMesh(g, *m);
            } else if (Solid s; solidOf(*c, s)) {
                addSolid(g, s);
            }
        }
    });
    if (g.tris.empty()) return g;
    g.bmin = Vec3(kInfinity);
    g.bmax = Vec3(-kInfinity);
    for (int t : g.tris) {
        const Vec3 v(g.verts[t * 3], g.verts[t * 3 + 1], g.verts[t * 3 + 2]);
        g.bmin = glm::min(g.bmin, v);
        g.bmax = glm::max(g.bmax, v);
    }
    return g;
}

BuiltMesh buildMesh(const Geometry& g, const NavMeshSettings& settingsIn) {
    BuiltMesh result;
    if (g.tris.empty()) return result;
    NavMeshSettings s = settingsIn;
    s.cellSize = std::max(s.cellSize, 0.01f);
    s.cellHeight = std::max(s.cellHeight, 0.01f);
    s.agentRadius = std::max(s.agentRadius, 0.0f);
    s.agentHeight = std::max(s.agentHeight, s.cellHeight * 3);
    s.maxClimb = std::max(s.maxClimb, 0.0f);
    s.maxSlope = std::clamp(s.maxSlope, 0.0f, 90.0f);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(kMaxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = kMaxSimplificationError;
    cfg.minRegionArea = kMinRegionSide * kMinRegionSide;
    cfg.maxVertsPerPoly = kVertsPerPoly;
    cfg.detailSampleDist = kDetailSampleDistance * cfg.cs;
    cfg.detailSampleMaxError = kDetailSampleMaxError * cfg.ch;
    cfg.borderSize = cfg.walkableRadius + 3;
    // Tiles: Detour's 32-bit polygon references share 22 bits between tile and polygon
    // indexes, so a very large level gets larger tiles rather than too many.
    int gw = 0, gh = 0;
    const float bmin[3] = {g.bmin.x, g.bmin.y, g.bmin.z}, bmax[3] = {g.bmax.x, g.bmax.y, g.bmax.z};
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    cfg.tileSize = std::clamp(static_cast<int>(s.tileSize), 16, 1024);
    int tw = 0, th = 0;
    for (;;) {
        tw = (std::max(gw, 1) + cfg.tileSize - 1) / cfg.tileSize;
        th = (std::max(gh, 1) + cfg.tileSize - 1) / cfg.tileSize;
        if (tw * th <= 4096 || cfg.tileSize >= 4096) break;
        cfg.tileSize *= 2;
    }
    cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // NOTE: Recast puts a surface at the top of the voxel it falls in, up to a cell height
    // above the real one (a whole cell when it lies on a voxel boundary). Starting the voxels
    // half a cell below the lowest point puts levels built on a cell-height grid half a cell
    // high, exactly; Detour heights are then world heights raised by `yOffset`, give or take
    // half a cell.
    cfg.bmin[1] = g.bmin.y - cfg.ch * 0.5f;
    cfg.bmax[1] = g.bmax.y + cfg.ch;
    result.yOffset = cfg.ch * 0.5f;

    const int tileBits = std::min(log2Of(nextPow2(tw * th)), 14);
    const int polyBits = 22 - tileBits;
    dtNavMeshParams params{};
    params.orig[0] = g.bmin.x;
    params.orig[1] = g.bmin.y;
    params.orig[2] = g.bmin.z;
    params.tileWidth = params.tileHeight = static_cast<float>(cfg.tileSize) * cfg.cs;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    MeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        Log::error("navigation: could not make a mesh of {} × {} tiles", tw, th);
        return result;
    }

    // Every triangle and solid goes to the tiles its footprint (with the border) touches.
    const float tileWorld = params.tileWidth;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    std::vector<TileInput> inputs(static_cast<std::size_t>(tw * th));
    auto forTiles = [&](Vec3 lo, Vec3 hi, auto&& f) {
        const int x0 = std::clamp(static_cast<int>(std::floor((lo.x - g.bmin.x - border) / tileWorld)), 0, tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi.x - g.bmin.x + border) / tileWorld)), 0, tw - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo.z - g.bmin.z - border) / tileWorld)), 0, th - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi.z - g.bmin.z + border) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) f(inputs[static_cast<std::size_t>(z * tw + x)]);
    };
    const int nt = g.triangleCount();
    std::vector<unsigned char> areas(static_cast<std::size_t>(nt), RC_NULL_AREA);
    const float walkableY = std::cos(s.maxSlope * kDegToRad);
    for (int t = 0; t < nt; ++t) {
        const int* tri = &g.tris[static_cast<std::size_t>(t) * 3];
        const Vec3 a(g.verts[tri[0] * 3], g.verts[tri[0] * 3 + 1], g.verts[tri[0] * 3 + 2]);
        const Vec3 b(g.verts[tri[1] * 3], g.verts[tri[1] * 3 + 1], g.verts[tri[1] * 3 + 2]);
        const Vec3 c(g.verts[tri[2] * 3], g.verts[tri[2] * 3 + 1], g.verts[tri[2] * 3 + 2]);
        const Vec3 n = normalizeSafe(glm::cross(b - a, c - a));
        if (n.y > walkableY) areas[static_cast<std::size_t>(t)] = RC_WALKABLE_AREA;
        forTiles(glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)), [&](TileInput& in) { in.tris.push_back(t); });
    }
    for (int i = 0; i < static_cast<int>(g.solids.size()); ++i) {
        const Solid& sd = g.solids[static_cast<std::size_t>(i)];
        Vec3 ext{0.0f};
        for (int k = 0; k < 3; ++k) ext += glm::abs(sd.axes[k]) * sd.half[k];
        forTiles(sd.center - ext, sd.center + ext, [&](TileInput& in) { in.solids.push_back(i); });
    }

    std::vector<TileData> tiles(inputs.size());
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < static_cast<int>(tiles.size()); i = next++)
            tiles[static_cast<std::size_t>(i)] = buildTile(g, areas, inputs[static_cast<std::size_t>(i)], cfg, i % tw, i / tw);
    };
    const int threads =
        std::min<int>(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())), static_cast<int>(tiles.size()) / 4);
    if (threads <= 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(work);
    }

    // Tiles join the mesh in a fixed order, whatever order they were built in.
    int failed = 0;
    for (TileData& t : tiles) {
        failed += t.failed;
        if (!t.data) continue;
        if (t.polys > params.maxPolys || dtStatusFailed(mesh->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(t.data);
            ++failed;
            continue;
        }
        ++result.tiles;
        result.polygons += t.polys;
    }
    if (failed) Log::warn("navigation: {} of {} tiles could not be built", failed, tiles.size());
    if (result.polygons > 0) result.mesh = std::move(mesh);
    return result;
}

}  // namespace rl::nav

// Building the navigation mesh: the static colliders of a scene become triangles and solid
// boxes in world space, which Recast voxelises tile by tile (on worker threads; each tile on
// its own, so the result does not depend on thread timing) into one tiled Detour mesh.
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "engine/base/log.h"
#include "engine/content/scene_file.h"
#include "engine/navigation/navigation_impl.h"
#include "engine/physics/physics.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace rl::nav {
namespace {

// Recast's tuning, beside the settings a level chooses.
constexpr float kMaxEdgeLength = 12;             // world units: longest polygon edge along a wall
constexpr float kMaxSimplificationError = 1.3f;  // cells a simplified wall may stray
constexpr int kMinRegionSide = 8;                // cells: smaller lonely patches are dropped
constexpr float kDetailSampleDistance = 6;       // in cells
constexpr float kDetailSampleMaxError = 1;       // in cell heights
constexpr int kVertsPerPoly = 6;

// The largest level the build takes: Recast's time grows with the cells it voxelises, and a
// level beyond this (a ground box kilometres across) would take minutes to load. The shipped
// levels are far below it (see README.md). Beyond it the level gets no mesh and says so.
constexpr double kMaxCells = 16.0 * 1024 * 1024;
// No level reaches this far from the origin; beyond it floats lose the centimetres the build needs.
constexpr double kMaxCoordinate = 1e6;

// `v` within [lo, hi]; NaN becomes lo. Settings come from designers, and a float far outside
// int's range must not reach a conversion to int.
float bounded(float v, float lo, float hi) { return v >= lo ? std::min(v, hi) : lo; }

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

// Where a collider sits: its object's world matrix and world rotation.
struct Pose {
    Mat4 toWorld{1.0f};
    Quat rotation{1, 0, 0, 0};
    // As SceneObject::lossyScale: the scale along the object's own axes.
    Vec3 scale() const { return Vec3(glm::length(Vec3(toWorld[0])), glm::length(Vec3(toWorld[1])), glm::length(Vec3(toWorld[2]))); }
};

// A collider's shape, with what the builder reads of it.
struct Shape {
    enum class Kind { Box, Sphere, Capsule, Mesh } kind = Kind::Box;
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
    const std::vector<Vec3>* vertices = nullptr;
    const std::vector<int>* triangles = nullptr;
};

// The box around a shape, in the same pose and scale rules physics uses.
Solid solidOf(const Shape& c, const Pose& pose) {
    Solid s;
    const Vec3 scale = pose.scale();
    s.center = transformPoint(pose.toWorld, c.center);
    for (int i = 0; i < 3; ++i) s.axes[i] = normalizeSafe(pose.rotation * Vec3(i == 0, i == 1, i == 2));
    switch (c.kind) {
        case Shape::Kind::Box: s.half = glm::abs(c.size * scale) * 0.5f; break;
        case Shape::Kind::Sphere: s.half = Vec3(std::fabs(c.radius) * std::max({scale.x, scale.y, scale.z})); break;
        case Shape::Kind::Capsule: {
            const int axis = std::clamp(c.direction, 0, 2);
            const float across = axis == 0   ? std::max(scale.y, scale.z)
                                 : axis == 1 ? std::max(scale.x, scale.z)
                                             : std::max(scale.x, scale.y);
            const float r = std::fabs(c.radius) * across;
            s.half = Vec3(r);
            s.half[axis] = std::max(r, std::fabs(c.height) * scale[axis] * 0.5f);
            break;
        }
        case Shape::Kind::Mesh: break;
    }
    return s;
}

void addMesh(Geometry& g, const Shape& m, const Pose& pose) {
    const Vec3 scale = pose.scale();
    const Vec3 origin = transformPoint(pose.toWorld, m.center);
    const int base = static_cast<int>(g.verts.size() / 3);
    const int n = static_cast<int>(m.vertices->size());
    for (const Vec3& v : *m.vertices) {
        const Vec3 w = origin + pose.rotation * (v * scale);
        g.verts.insert(g.verts.end(), {w.x, w.y, w.z});
    }
    const std::vector<int>& tris = *m.triangles;
    for (std::size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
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

void addShape(Geometry& g, const Shape& shape, const Pose& pose) {
    if (shape.kind == Shape::Kind::Mesh) addMesh(g, shape, pose);
    else addSolid(g, solidOf(shape, pose));
}

// The kind of shape a collider class makes, from an instance of it; false for colliders
// without a shape of their own.
bool kindOf(const Component& c, Shape::Kind& kind) {
    if (dynamic_cast<const MeshCollider*>(&c)) kind = Shape::Kind::Mesh;
    else if (dynamic_cast<const BoxCollider*>(&c)) kind = Shape::Kind::Box;
    else if (dynamic_cast<const SphereCollider*>(&c)) kind = Shape::Kind::Sphere;
    else if (dynamic_cast<const CapsuleCollider*>(&c)) kind = Shape::Kind::Capsule;
    else return false;
    return true;
}

// The designer fields of a live collider.
Shape shapeOf(const Collider& c, Shape::Kind kind) {
    Shape s;
    s.kind = kind;
    s.center = c.center;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) s.size = box->size;
    if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) s.radius = sphere->radius;
    if (const auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
        s.radius = cap->radius;
        s.height = cap->height;
        s.direction = cap->direction;
    }
    if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        s.vertices = &mesh->vertices;
        s.triangles = &mesh->triangles;
    }
    return s;
}

// The codecs of plain values (numbers, vectors, lists of them) never ask their context.
class PlainValues final : public FieldContext {
public:
    const BlueprintNode* resolve(std::string_view, std::string& why) const override {
        why = "not a plain value";
        return nullptr;
    }
    bool carries(const BlueprintNode&, bool (*)(const Component&)) const override { return false; }
    PrefabRef prefab(std::string_view, std::string& why) const override {
        why = "not a plain value";
        return nullptr;
    }
    Content& content() const override { throw std::logic_error("no content folder while gathering geometry"); }
    SceneObject* objectFor(const BlueprintNode&) const override { return nullptr; }
};

// A collider as a scene file gives it: the class's defaults, then the file's values. Read
// into plain values: making a component off the main thread is not allowed.
struct FileShape {
    Shape shape;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    bool isTrigger = false;
};

FileShape shapeOf(const ComponentBlueprint& c, Shape::Kind kind) {
    FileShape f;
    const auto& prototype = static_cast<const Collider&>(c.cls->prototype());
    f.shape = shapeOf(prototype, kind);
    f.isTrigger = prototype.isTrigger;
    if (f.shape.vertices) f.vertices = *f.shape.vertices;
    if (f.shape.triangles) f.triangles = *f.shape.triangles;
    PlainValues ctx;
    std::string meshName;
    for (const ComponentBlueprint::Value& v : c.values) {
        const std::string& name = v.field->name;
        if (name == "isTrigger") FieldCodec<bool>::apply(f.isTrigger, v.value, ctx);
        else if (name == "center") FieldCodec<Vec3>::apply(f.shape.center, v.value, ctx);
        else if (name == "size") FieldCodec<Vec3>::apply(f.shape.size, v.value, ctx);
        else if (name == "radius") FieldCodec<float>::apply(f.shape.radius, v.value, ctx);
        else if (name == "height") FieldCodec<float>::apply(f.shape.height, v.value, ctx);
        else if (name == "direction") FieldCodec<int>::apply(f.shape.direction, v.value, ctx);
        else if (name == "vertices") FieldCodec<std::vector<Vec3>>::apply(f.vertices, v.value, ctx);
        else if (name == "triangles") FieldCodec<std::vector<int>>::apply(f.triangles, v.value, ctx);
        else if (name == "mesh") FieldCodec<std::string>::apply(meshName, v.value, ctx);
    }
    // As MeshCollider::onEnable: a named mesh fills a collider that has no triangles of its own.
    if (kind == Shape::Kind::Mesh && !meshName.empty() && f.vertices.empty() && f.triangles.empty())
        if (const MeshData* m = findPrimitiveMesh(meshName)) {
            for (const MeshVertex& mv : m->vertices) f.vertices.push_back(mv.position);
            f.triangles.assign(m->indices.begin(), m->indices.end());
        }
    f.shape.vertices = &f.vertices;
    f.shape.triangles = &f.triangles;
    return f;
}

// Rigid bodies and navigation agents move what they carry: it is no ground to walk on.
bool moves(const ComponentBlueprint& c) {
    const Component& prototype = c.cls->prototype();
    return dynamic_cast<const Rigidbody*>(&prototype) || dynamic_cast<const NavMeshAgent*>(&prototype);
}

bool carriedByMover(const SceneObject& o) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->getComponent<Rigidbody>() || at->getComponent<NavMeshAgent>()) return true;
    return false;
}

void gatherNode(Geometry& g, const BlueprintNode& node, const Pose& parent, bool topLevel, bool underBody) {
    if (!node.active) return;
    // The same products SceneObject makes, so that both gatherings agree to the bit.
    const Quat localRotation = normalizeSafe(node.rotation);
    const Mat4 local = trs(node.position, localRotation, node.scale);
    Pose pose;
    pose.toWorld = topLevel ? local : parent.toWorld * local;
    pose.rotation = topLevel ? localRotation : glm::normalize(parent.rotation * localRotation);
    // Anything a rigid body (kinematic or not) or a navigation agent carries moves.
    const bool moving = underBody || std::any_of(node.components.begin(), node.components.end(), moves);
    if (!moving) {
        for (const ComponentBlueprint& c : node.components) {
            const Component& prototype = c.cls->prototype();
            Shape::Kind kind;
            if (!c.enabled || dynamic_cast<const CharacterController*>(&prototype) || !kindOf(prototype, kind)) continue;
            const FileShape f = shapeOf(c, kind);
            if (!f.isTrigger) addShape(g, f.shape, pose);
        }
    }
    for (const auto& child : node.children) gatherNode(g, *child, pose, false, moving);
}

void finishBounds(Geometry& g) {
    if (g.tris.empty()) return;
    g.bmin = Vec3(kInfinity);
    g.bmax = Vec3(-kInfinity);
    for (int t : g.tris) {
        const Vec3 v(g.verts[t * 3], g.verts[t * 3 + 1], g.verts[t * 3 + 2]);
        g.bmin = glm::min(g.bmin, v);
        g.bmax = glm::max(g.bmax, v);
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
            Shape::Kind kind;
            if (!c->enabled() || c->isTrigger || dynamic_cast<CharacterController*>(c) || !kindOf(*c, kind)) continue;
            // Anything a rigid body (kinematic or not) or a navigation agent carries moves.
            if (carriedByMover(o)) continue;
            addShape(g, shapeOf(*c, kind), Pose{o.localToWorld(), o.rotation()});
        }
    });
    finishBounds(g);
    return g;
}

Geometry gatherGeometry(const SceneBlueprint& blueprint) {
    Geometry g;
    for (const auto& node : blueprint.top.children) gatherNode(g, *node, Pose{}, true, false);
    finishBounds(g);
    return g;
}

bool sameGeometry(const Geometry& a, const Geometry& b) {
    if (a.verts != b.verts || a.tris != b.tris || a.solids.size() != b.solids.size()) return false;
    for (std::size_t i = 0; i < a.solids.size(); ++i) {
        const Solid &x = a.solids[i], &y = b.solids[i];
        if (x.center != y.center || x.half != y.half || x.axes[0] != y.axes[0] || x.axes[1] != y.axes[1] || x.axes[2] != y.axes[2])
            return false;
    }
    return true;
}

BuiltMesh buildMesh(const Geometry& g, const NavMeshSettings& settingsIn) {
    BuiltMesh result;
    if (g.tris.empty()) return result;
    NavMeshSettings s = settingsIn;
    s.cellSize = bounded(s.cellSize, 0.01f, 100.0f);
    s.cellHeight = bounded(s.cellHeight, 0.01f, 100.0f);
    s.agentRadius = bounded(s.agentRadius, 0.0f, 100.0f);
    s.agentHeight = bounded(s.agentHeight, s.cellHeight * 3, 1000.0f);
    s.maxClimb = bounded(s.maxClimb, 0.0f, 1000.0f);
    s.maxSlope = bounded(s.maxSlope, 0.0f, 90.0f);
    s.tileSize = bounded(s.tileSize, 16.0f, 1024.0f);

    // Bounded before any of it becomes a count of cells (an int).
    for (float v : g.verts)
        if (!(std::fabs(v) <= kMaxCoordinate)) {
            Log::error("navigation: the level's colliders reach {:g} m from the origin, beyond the limit of {:g} m; it gets no "
                       "navigation mesh",
                       std::fabs(static_cast<double>(v)), kMaxCoordinate);
            return result;
        }
    const double cells = std::ceil((static_cast<double>(g.bmax.x) - g.bmin.x) / s.cellSize) *
                         std::ceil((static_cast<double>(g.bmax.z) - g.bmin.z) / s.cellSize);
    if (cells > kMaxCells) {
        Log::error("navigation: the level is {:.0f} m x {:.0f} m, {:.1f} million cells of {:g} m, over the limit of {:.1f} million; "
                   "it gets no navigation mesh",
                   static_cast<double>(g.bmax.x - g.bmin.x), static_cast<double>(g.bmax.z - g.bmin.z), cells / 1e6,
                   static_cast<double>(s.cellSize), kMaxCells / 1e6);
        return result;
    }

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
    cfg.tileSize = static_cast<int>(s.tileSize);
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

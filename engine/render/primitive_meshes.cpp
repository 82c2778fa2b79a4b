/*
 * Generates the built-in meshes in code and serves them by name. Small helpers append vertices and
 * triangles to a MeshData, the make functions combine them into shapes, and library() builds the
 * whole set once, on first use. Every triangle goes through addTriangle, which takes the winding
 * from the vertex normals, so a builder has to get its normals right but not its vertex order.
 * terrainHeight both shapes the terrain mesh and can be called on its own.
 */
#include "engine/render/primitive_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/noise.h"

namespace rl {

namespace {

// Round meshes: enough segments that a soldier-sized capsule looks round at arm's length.
constexpr int kSegments = 24;
constexpr int kSphereBands = 16;
// Half the sphere's bands for half its arc, so both step by 11.25 degrees.
constexpr int kCapBands = 8;  // per capsule cap

// Normalizes the normal, so callers may pass any length except zero. Returns the new vertex's
// index.
std::uint32_t addVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.vertices.push_back({p, glm::normalize(n), uv});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Winds each triangle outwards, as its vertex normals say, so no builder has to get the
// order right by hand.
void addTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const MeshVertex &va = m.vertices[a], &vb = m.vertices[b], &vc = m.vertices[c];
    const Vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    // A negative dot product means the face points against its normals. Positions (0,0,0),
    // (0,1,0), (1,0,0) give a face of (0,0,-1); with normals of (0,0,1) the dot product is -3, and
    // b and c swap.
    if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// `u` and `v` are whole edges, not half extents: the corner with uv (0,0) lies at centre - u/2 -
// v/2. Each quad adds its own four vertices, so neighbouring quads keep separate normals.
void addQuad(MeshData& m, Vec3 centre, Vec3 normal, Vec3 u, Vec3 v) {
    const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (Vec2 c : corners) addVertex(m, centre + (c.x - 0.5f) * u + (c.y - 0.5f) * v, normal, c);
    addTriangle(m, first, first + 1, first + 2);
    addTriangle(m, first, first + 2, first + 3);
}

// A surface of revolution about Y: `profile` runs from bottom to top; a point of radius 0 is
// a pole, whose bands close with single triangles.
struct ProfilePoint {
    float radius, y;
    Vec2 normal;  // (outwards, up)
};

// Needs at least two profile points, because the texture's v coordinate divides by rows - 1.
void addLathe(MeshData& m, const std::vector<ProfilePoint>& profile) {
    const std::uint32_t first = static_cast<std::uint32_t>(m.vertices.size());
    const int rows = static_cast<int>(profile.size());
    for (int i = 0; i < rows; ++i) {
        const ProfilePoint& p = profile[i];
        // One column more than there are segments: the first and last share a place but carry u =
        // 0 and u = 1, so the texture does not run backwards across the seam.
        for (int j = 0; j <= kSegments; ++j) {
            const float a = 2 * kPi * static_cast<float>(j) / kSegments;
            const Vec3 out(std::sin(a), 0, std::cos(a));
            addVertex(m, out * p.radius + Vec3(0, p.y, 0), out * p.normal.x + Vec3(0, p.normal.y, 0),
                      {static_cast<float>(j) / kSegments, static_cast<float>(i) / static_cast<float>(rows - 1)});
        }
    }
    const auto at = [&](int i, int j) { return first + static_cast<std::uint32_t>(i * (kSegments + 1) + j); };
    for (int i = 0; i + 1 < rows; ++i)
        for (int j = 0; j < kSegments; ++j) {
            // Each triangle has two corners on one row. On a row of radius 0 those corners
            // coincide and the triangle would have no area, so it is left out. A sphere's 16 bands
            // thus give 24 * (2 * 16 - 2) = 720 triangles.
            if (profile[i].radius > 0) addTriangle(m, at(i, j), at(i, j + 1), at(i + 1, j + 1));
            if (profile[i + 1].radius > 0) addTriangle(m, at(i, j), at(i + 1, j + 1), at(i + 1, j));
        }
}

// `facing` is 1 or -1 and sets only the normal; addTriangle then winds the same fan for a top or a
// bottom.
void addDisc(MeshData& m, float y, float radius, float facing) {
    const std::uint32_t centre = addVertex(m, {0, y, 0}, {0, facing, 0}, {0.5f, 0.5f});
    const std::uint32_t rim = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j <= kSegments; ++j) {
        const float a = 2 * kPi * static_cast<float>(j) / kSegments;
        addVertex(m, {radius * std::sin(a), y, radius * std::cos(a)}, {0, facing, 0},
                  {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
    }
    for (int j = 0; j < kSegments; ++j) addTriangle(m, centre, rim + j, rim + j + 1);
}

// Points on a sphere of radius `r` centred at height `centreY`, latitudes from `from` to `to`
// (radians, -pi/2 is the bottom pole).
void appendArc(std::vector<ProfilePoint>& profile, float r, float centreY, float from, float to, int bands) {
    for (int i = 0; i <= bands; ++i) {
        const float phi = from + (to - from) * static_cast<float>(i) / static_cast<float>(bands);
        // Exactly 0 at the poles, so that they close as poles.
        const float c = std::fabs(std::fabs(phi) - kPi / 2) < 1e-6f ? 0.0f : std::cos(phi);
        profile.push_back({r * c, centreY + r * std::sin(phi), {c, std::sin(phi)}});
    }
}

MeshData makeCube() {
    MeshData m;
    const Vec3 axes[3] = {kRight, kUp, kForward};
    for (int a = 0; a < 3; ++a)
        for (float s : {1.0f, -1.0f}) {
            const Vec3 n = axes[a] * s;
            // The other two axes span the face, at length 1 each, which makes a unit cube centred
            // on the origin.
            addQuad(m, n * 0.5f, n, axes[(a + 1) % 3], axes[(a + 2) % 3]);
        }
    return m;
}

MeshData makeSphere() {
    MeshData m;
    std::vector<ProfilePoint> profile;
    appendArc(profile, 0.5f, 0, -kPi / 2, kPi / 2, kSphereBands);
    addLathe(m, profile);
    return m;
}

MeshData makeCylinder() {
    MeshData m;
    // The side's normals are horizontal and the discs add rim vertices of their own, which keeps
    // the edges sharp.
    addLathe(m, {{0.5f, -1, {1, 0}}, {0.5f, 1, {1, 0}}});
    addDisc(m, 1, 0.5f, 1);
    addDisc(m, -1, 0.5f, -1);
    return m;
}

MeshData makeCapsule() {
    MeshData m;
    std::vector<ProfilePoint> profile;
    appendArc(profile, 0.5f, -0.5f, -kPi / 2, 0, kCapBands);
    // The first arc ends at y = -0.5 and this one starts at y = 0.5, both at radius 0.5. The lathe
    // joins those two rows, which forms the straight side; the capsule spans -1 to 1 in y.
    appendArc(profile, 0.5f, 0.5f, 0, kPi / 2, kCapBands);
    addLathe(m, profile);
    return m;
}

MeshData makeCone() {
    MeshData m;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const float lean = 0.5f;
    for (int j = 0; j < kSegments; ++j) {
        const float a0 = 2 * kPi * static_cast<float>(j) / kSegments;
        const float a1 = 2 * kPi * static_cast<float>(j + 1) / kSegments;
        const float am = 0.5f * (a0 + a1);
        const auto dir = [](float a) { return Vec3(std::sin(a), 0, std::cos(a)); };
        // Each segment has its own tip vertex, since no single normal suits the whole cone; it
        // takes the segment's middle angle. The lean fits the slope: the side runs (-0.5, 1) from
        // rim to tip, and its dot product with (1, 0.5) is 0.
        const std::uint32_t tip = addVertex(m, {0, 0.5f, 0}, dir(am) + Vec3(0, lean, 0),
                                            {(static_cast<float>(j) + 0.5f) / kSegments, 1});
        const std::uint32_t b0 = addVertex(m, dir(a0) * 0.5f + Vec3(0, -0.5f, 0), dir(a0) + Vec3(0, lean, 0),
                                           {static_cast<float>(j) / kSegments, 0});
        const std::uint32_t b1 = addVertex(m, dir(a1) * 0.5f + Vec3(0, -0.5f, 0), dir(a1) + Vec3(0, lean, 0),
                                           {static_cast<float>(j + 1) / kSegments, 0});
        addTriangle(m, tip, b0, b1);
    }
    addDisc(m, -0.5f, 0.5f, -1);
    return m;
}

MeshData makePlane() {
    MeshData m;
    addQuad(m, kZero3, kUp, kRight, kForward);
    return m;
}

MeshData makeQuad() {
    MeshData m;
    // Faces back, so a quad given the camera's rotation, as ParticleBurst does, shows its front to
    // the camera.
    addQuad(m, kZero3, kBack, kRight, kUp);
    return m;
}

MeshData makeTerrain() {
    MeshData m;
    const int n = kTerrainCells;
    const float cell = 1.0f / static_cast<float>(n);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = -0.5f + static_cast<float>(j) * cell, z = -0.5f + static_cast<float>(i) * cell;
            // Normals from the slope in the mesh's own space (the shader corrects for scale).
            const float dx = terrainHeight(x + cell, z) - terrainHeight(x - cell, z);
            const float dz = terrainHeight(x, z + cell) - terrainHeight(x, z - cell);
            // The height differences span two cells, so the slope is dx / (2 * cell). Scaling the
            // normal (-slope, 1, -slope) by 2 * cell avoids the division, and addVertex normalizes
            // it. At the border the samples reach one cell outside the mesh.
            addVertex(m, {x, terrainHeight(x, z), z}, {-dx, 2 * cell, -dz}, {x + 0.5f, z + 0.5f});
        }
    const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            addTriangle(m, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            addTriangle(m, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    return m;
}

// `names` keeps the order of the add calls, which the map would sort away. Each name should be
// added once: a repeat would be listed twice while the map kept the first mesh.
struct Library {
    std::vector<std::string> names;
    std::map<std::string, MeshData, std::less<>> meshes;
    void add(std::string name, MeshData mesh) {
        mesh.name = name;
        names.push_back(name);
        meshes.emplace(std::move(name), std::move(mesh));
    }
};

const Library& library() {
    // A function-local static is initialized once, even when several threads arrive together.
    static const Library lib = [] {
        Library l;
        l.add("cube", makeCube());
        l.add("sphere", makeSphere());
        l.add("cylinder", makeCylinder());
        l.add("capsule", makeCapsule());
        l.add("cone", makeCone());
        l.add("plane", makePlane());
        l.add("quad", makeQuad());
        l.add("terrain", makeTerrain());
        return l;
    }();
    return lib;
}

}  // namespace

float terrainHeight(float x, float z) {
    // 0 in the middle, 1 at the rim (the larger of the two distances from the centre).
    const float rim = 2 * std::max(std::fabs(x), std::fabs(z));
    // The argument is 0 at a rim of 0.5, halfway out to the edge, and reaches 1 at 0.95, just
    // short of it.
    const float rise = smoothStep(0, 1, (rim - 0.5f) / 0.45f);
    if (rise <= 0) return 0;
    // Two octaves: broad hills with a rougher skyline.
    const float hills = 0.65f * perlinNoise(x * 7 + 3.1f, z * 7 + 1.7f) + 0.35f * perlinNoise(x * 19 + 5.3f, z * 19 + 8.9f);
    // The hill weights add up to 1. Noise of 0.5 in both octaves gives 0.3 + 0.35 = 0.65 of the
    // rise, and the clamp holds the result between 0 and 1.
    return std::clamp(rise * (0.3f + 0.7f * hills), 0.0f, 1.0f);
}

const std::vector<std::string>& primitiveMeshNames() { return library().names; }

// Null for an unknown name. The pointer leads into the shared library, so callers do not own the
// mesh.
const MeshData* findPrimitiveMesh(std::string_view name) {
    const auto& meshes = library().meshes;
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : &it->second;
}

}  // namespace rl

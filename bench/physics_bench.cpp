// Physics: closest ray casts through rl::Physics beside Bullet's own ray test on the same
// world, and character-controller moves.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "bench/bench_support.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

namespace {

constexpr int kBoxes = 1000;
constexpr int kRays = 4096;
constexpr float kRayLength = 60;
constexpr float kArea = 50;  // boxes and rays within ±kArea on X and Z

// A small deterministic generator, so that every run casts the same rays at the same boxes.
class Lcg {
public:
    float next() {  // [0, 1)
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<float>((state_ >> 8) & 0xFFFFFF) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_ = 12345;
};

struct Ray {
    rl::Vec3 origin, direction;
};

// 1,000 static boxes (1 to 4 wide, 1 to 6 high, turned any way) on a ground box, and the
// rays: from 1 to 3 above the ground, level or a little tilted, any heading.
struct BoxYard {
    rl::Engine engine{rlbench::engineOptions()};
    std::vector<Ray> rays;

    BoxYard() {
        Lcg r;
        rl::Scene& scene = engine.scene();
        scene.createObject("Ground").addComponent<rl::BoxCollider>().size = {2 * kArea, 1, 2 * kArea};
        scene.find("Ground")->setPosition({0, -0.5f, 0});
        for (int i = 0; i < kBoxes; ++i) {
            rl::SceneObject& o = scene.createObject("Box");
            const float h = r.range(1, 6);
            o.setPosition({r.range(-kArea, kArea), h / 2, r.range(-kArea, kArea)});
            o.setEulerAngles({0, r.range(0, 360), 0});
            o.addComponent<rl::BoxCollider>().size = {r.range(1, 4), h, r.range(1, 4)};
        }
        for (int i = 0; i < kRays; ++i) {
            const float heading = r.range(0, 2 * rl::kPi), tilt = r.range(-0.2f, 0.1f);
            rays.push_back({{r.range(-kArea, kArea), r.range(1, 3), r.range(-kArea, kArea)},
                            rl::normalizeSafe({std::sin(heading), tilt, std::cos(heading)})});
        }
        // The colliders take their poses, and Bullet's broadphase settles as in play.
        for (int i = 0; i < 10; ++i) engine.step(rlbench::kFrameSeconds);
    }
};

// Bullet's own closest-hit ray test, with the same convex cast our queries ask for.
bool bulletRay(btCollisionWorld& world, const Ray& ray, bool gjk) {
    const btVector3 from(ray.origin.x, ray.origin.y, ray.origin.z);
    const rl::Vec3 end = ray.origin + ray.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    if (gjk) cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.rayTest(from, to, cb);
    return cb.hasHit();
}

bool ourRay(const Ray& ray) {
    rl::RaycastHit hit;
    return rl::Physics::raycast(ray.origin, ray.direction, &hit, kRayLength);
}

void BM_Physics_Raycast_Ours(benchmark::State& state) {
    BoxYard yard;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += ourRay(yard.rays[i]);
        i = (i + 1) % yard.rays.size();
    }
    state.counters["rays_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_Physics_Raycast_Bullet(benchmark::State& state) {
    BoxYard yard;
    btCollisionWorld& world = rl::bulletWorld();
    const bool gjk = state.range(0) != 0;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        hits += bulletRay(world, yard.rays[i], gjk);
        i = (i + 1) % yard.rays.size();
    }
    state.counters["rays_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Both in the same run, interleaved in blocks, so that the ratio does not depend on the
// machine's mood between two benchmarks: `overhead` is our time per ray over Bullet's.
void BM_Physics_Raycast_OursOverBullet(benchmark::State& state) {
    constexpr int kBlock = 256;
    BoxYard yard;
    btCollisionWorld& world = rl::bulletWorld();
    double ours = 0, bullet = 0;
    std::size_t start = 0, total = 0, ourHits = 0, bulletHits = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int k = 0; k < kBlock; ++k) ourHits += ourRay(yard.rays[(start + k) % kRays]);
        const auto t1 = std::chrono::steady_clock::now();
        for (int k = 0; k < kBlock; ++k) bulletHits += bulletRay(world, yard.rays[(start + k) % kRays], true);
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bullet += std::chrono::duration<double>(t2 - t1).count();
        ++total;
        start = (start + kBlock) % kRays;
        state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    }
    const double rays = static_cast<double>(total) * kBlock;
    state.counters["ours_ns_per_ray"] = ours / rays * 1e9;
    state.counters["bullet_ns_per_ray"] = bullet / rays * 1e9;
    state.counters["overhead"] = ours / bullet;
    state.counters["our_hit_share"] = static_cast<double>(ourHits) / rays;
    state.counters["bullet_hit_share"] = static_cast<double>(bulletHits) / rays;
}

// --- character controller ---

// A 100 × 100 floor with 150 kerbs (0.2 high), 50 walls and 50 pillars, and one walker going
// round in wide circles at 5 units per second with gravity.
void BM_Physics_CharacterMove(benchmark::State& state) {
    rl::Engine engine(rlbench::engineOptions());
    rl::Scene& scene = engine.scene();
    Lcg r;
    auto box = [&](rl::Vec3 at, rl::Vec3 size, float yaw) {
        rl::SceneObject& o = scene.createObject("Obstacle");
        o.setPosition(at);
        o.setEulerAngles({0, yaw, 0});
        o.addComponent<rl::BoxCollider>().size = size;
    };
    box({0, -0.5f, 0}, {100, 1, 100}, 0);
    for (int i = 0; i < 150; ++i) box({r.range(-45, 45), 0.1f, r.range(-45, 45)}, {r.range(1, 4), 0.2f, r.range(1, 4)}, r.range(0, 360));
    for (int i = 0; i < 50; ++i) box({r.range(-45, 45), 1.5f, r.range(-45, 45)}, {r.range(2, 8), 3, 0.3f}, r.range(0, 360));
    for (int i = 0; i < 50; ++i) box({r.range(-45, 45), 2, r.range(-45, 45)}, {0.6f, 4, 0.6f}, r.range(0, 360));
    rl::SceneObject& walker = scene.createObject("Walker");
    auto& cc = walker.addComponent<rl::CharacterController>();
    cc.center = {0, 1, 0};
    cc.height = 1.8f;
    cc.radius = 0.4f;
    engine.step(rlbench::kFrameSeconds);

    const float dt = rlbench::kFrameSeconds;
    float heading = 0, fall = 0;
    std::int64_t grounded = 0;
    for (auto _ : state) {
        heading += 0.5f * dt;  // about 29 degrees a second
        fall = cc.isGrounded() ? -1.0f : fall - 20 * dt;
        cc.move(rl::Vec3(5 * std::sin(heading), fall, 5 * std::cos(heading)) * dt);
        grounded += cc.isGrounded();
        const rl::Vec3 p = walker.position();
        if (std::fabs(p.x) > 45 || std::fabs(p.z) > 45 || p.y < -5) walker.setPosition({0, 0.5f, 0});
    }
    state.counters["moves_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["grounded_share"] = static_cast<double>(grounded) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_Physics_Raycast_Ours);
BENCHMARK(BM_Physics_Raycast_Bullet)->Arg(1)->Arg(0)->ArgName("gjk");
BENCHMARK(BM_Physics_Raycast_OursOverBullet)->UseManualTime();
BENCHMARK(BM_Physics_CharacterMove);

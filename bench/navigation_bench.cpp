// Navigation: building the mesh of a large level, and the crowd moving 100 agents over it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

namespace {

constexpr float kLevelSide = 400;
constexpr int kObstacles = 200;
constexpr int kAgents = 100;
constexpr float kAgentArea = 60;  // agents start and walk within ±kAgentArea on X and Z

// A small deterministic generator, so that every run builds the same level.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    float next() {  // [0, 1)
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<float>((state_ >> 8) & 0xFFFFFF) / 16777216.0f;
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t state_;
};

// A 400 × 400 ground box with 200 obstacle boxes of 2 × 3 × 2 standing on it, turned any way.
void buildLevel(rl::Scene& scene) {
    Lcg r(2024);
    rl::SceneObject& ground = scene.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<rl::BoxCollider>().size = {kLevelSide, 1, kLevelSide};
    const float half = kLevelSide / 2 - 5;
    for (int i = 0; i < kObstacles; ++i) {
        rl::SceneObject& o = scene.createObject("Obstacle");
        o.setPosition({r.range(-half, half), 1.5f, r.range(-half, half)});
        o.setEulerAngles({0, r.range(0, 360), 0});
        o.addComponent<rl::BoxCollider>().size = {2, 3, 2};
    }
}

// The whole rebuild as the scene loader runs it: the colliders gathered, voxelised tile by
// tile (on the machine's threads) and joined into one mesh.
void BM_Navigation_BuildMesh(benchmark::State& state) {
    rl::Engine engine(rlbench::engineOptions());
    buildLevel(engine.scene());
    rl::Navigation& nav = engine.system<rl::Navigation>();
    for (auto _ : state) nav.rebuild();
    state.counters["polygons"] = nav.polygonCount();
    state.counters["tiles"] = nav.tileCount();
}

// 100 agents walking between random points of the level's middle; each picks a new point
// when it arrives. One iteration is the navigation's frame moment (the crowd update and the
// agents' objects written), timed on its own: the picking of new points is left out.
void BM_Navigation_Crowd(benchmark::State& state) {
    rl::Engine engine(rlbench::engineOptions());
    buildLevel(engine.scene());
    rl::Navigation& nav = engine.system<rl::Navigation>();
    nav.rebuild();
    Lcg r(7);
    auto somewhere = [&] { return rl::Vec3(r.range(-kAgentArea, kAgentArea), 0, r.range(-kAgentArea, kAgentArea)); };
    std::vector<rl::NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        rl::SceneObject& o = engine.scene().createObject("Agent");
        o.setPosition(somewhere());
        auto& a = o.addComponent<rl::NavMeshAgent>();
        a.stoppingDistance = 0.5f;
        agents.push_back(&a);
    }
    auto retarget = [&] {
        for (rl::NavMeshAgent* a : agents)
            if (!a->hasPath())
                while (!a->setDestination(somewhere())) {
                }
    };
    retarget();
    for (int i = 0; i < rlbench::kWarmUpFrames; ++i) {
        engine.step(rlbench::kFrameSeconds);
        retarget();
    }
    std::int64_t walking = 0;
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(state.max_iterations));
    const double overhead = rlbench::clockOverheadSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        nav.afterFrameSteps();  // the engine's clock still holds a frame of 1/60 s
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - overhead);
        state.SetIterationTime(s);
        samples.push_back(s);
        for (rl::NavMeshAgent* a : agents) walking += a->hasPath();
        retarget();
    }
    std::sort(samples.begin(), samples.end());
    state.counters["per_frame_median_us"] = samples.empty() ? 0 : samples[samples.size() / 2] * 1e6;
    state.counters["walking_share"] = static_cast<double>(walking) / static_cast<double>(state.iterations() * kAgents);
    state.counters["on_mesh"] =
        static_cast<double>(std::count_if(agents.begin(), agents.end(), [](auto* a) { return a->isOnNavMesh(); }));
}

}  // namespace

BENCHMARK(BM_Navigation_BuildMesh)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Navigation_Crowd)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

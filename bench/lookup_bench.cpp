// Lookups among 10,000 objects: by tag, by name and all with a tag. The scene: 10,000
// "Untagged" props, one "Player" (the sought tag and name) and 100 "Enemy" objects spread
// among the props.
#include <fmt/format.h>

#include "bench/bench_support.h"
#include "engine/engine.h"

namespace {

constexpr int kProps = 10'000;
constexpr int kEnemies = 100;
constexpr int kWarmUpLookups = 10'000;
constexpr int kMeasuredLookups = 1'000'000;

void buildScene(rl::Scene& scene) {
    for (int i = 0; i < kProps; ++i) {
        scene.createObject(fmt::format("Prop {}", i));
        if (i % (kProps / kEnemies) == 0) scene.createObject(fmt::format("Enemy {}", i)).setTag("Enemy");
    }
    scene.createObject("Player").setTag("Player");
}

template <class Lookup> void measureLookups(benchmark::State& state, Lookup&& lookup) {
    rl::Engine engine(rlbench::engineOptions());
    buildScene(engine.scene());
    const rl::Scene& scene = engine.scene();
    for (int i = 0; i < kWarmUpLookups; ++i) lookup(scene);
    for (auto _ : state) lookup(scene);
    state.counters["per_lookup"] = rlbench::timePer(1);
}

void BM_Lookup_FindWithTag(benchmark::State& state) {
    const rl::Name tag("Player");
    measureLookups(state, [&](const rl::Scene& s) { benchmark::DoNotOptimize(s.findWithTag(tag)); });
}

// The tag written as text at the call: a name is made from it on every lookup.
void BM_Lookup_FindWithTag_Text(benchmark::State& state) {
    measureLookups(state, [](const rl::Scene& s) { benchmark::DoNotOptimize(s.findWithTag("Player")); });
}

void BM_Lookup_FindByName(benchmark::State& state) {
    measureLookups(state, [](const rl::Scene& s) { benchmark::DoNotOptimize(s.find("Player")); });
}

void BM_Lookup_FindAllWithTag_100(benchmark::State& state) {
    const rl::Name tag("Enemy");
    measureLookups(state, [&](const rl::Scene& s) {
        auto found = s.findAllWithTag(tag);
        benchmark::DoNotOptimize(found.data());
    });
}

// The same walk without gathering a list: shows what the list itself costs.
void BM_Lookup_ForEachWithTag_100(benchmark::State& state) {
    const rl::Name tag("Enemy");
    measureLookups(state, [&](const rl::Scene& s) {
        int n = 0;
        s.forEachWithTag(tag, [&](rl::SceneObject&) { ++n; });
        benchmark::DoNotOptimize(n);
    });
}

}  // namespace

BENCHMARK(BM_Lookup_FindWithTag)->Iterations(kMeasuredLookups)->UseRealTime();
BENCHMARK(BM_Lookup_FindWithTag_Text)->Iterations(kMeasuredLookups)->UseRealTime();
BENCHMARK(BM_Lookup_FindByName)->Iterations(kMeasuredLookups)->UseRealTime();
BENCHMARK(BM_Lookup_FindAllWithTag_100)->Iterations(kMeasuredLookups)->UseRealTime();
BENCHMARK(BM_Lookup_ForEachWithTag_100)->Iterations(kMeasuredLookups)->UseRealTime();

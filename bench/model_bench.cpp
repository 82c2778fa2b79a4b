// Reading the game's models: every glTF file of content/models/, from disk to the game's own
// meshes, materials, skeletons and clips, as a level's first use of them does. One iteration
// reads the whole folder; counters give the models, their triangles and the time per model.
#include <filesystem>

#include "bench/bench_support.h"
#include "engine/render/model.h"

namespace {

void BM_Models_ReadAll(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::path(RIDGELINE_CONTENT_DIR) / "models";
    std::size_t models = 0;
    int triangles = 0;
    for (auto _ : state) {
        const rl::ModelCatalogue catalogue(folder);
        models = catalogue.all().size();
        triangles = 0;
        for (const auto& m : catalogue.all()) triangles += m->triangles();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["models"] = static_cast<double>(models);
    state.counters["triangles"] = triangles;
    state.counters["per_model"] = benchmark::Counter(static_cast<double>(models), benchmark::Counter::kIsIterationInvariantRate |
                                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_Models_ReadAll)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

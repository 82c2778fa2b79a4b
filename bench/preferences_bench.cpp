// Saving the preferences store against its number of entries: the whole file is written each
// time (a fresh file beside it, made durable, renamed over the old one), so the cost should
// grow with the file and no faster.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/scene/preferences.h"

namespace {

void BM_Preferences_Save(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ridgeline-bench-prefs";
    std::filesystem::create_directories(dir);
    rl::Preferences prefs(dir / "preferences.json");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        // The three kinds in turn, as levels, settings and names mix them.
        const std::string key = "level" + std::to_string(i / 12 + 1) + ":" + std::to_string(i % 12 + 1) + "#" + std::to_string(i);
        if (i % 3 == 0) prefs.setInt(key, i);
        else if (i % 3 == 1) prefs.setFloat(key, static_cast<float>(i) * 0.25f);
        else prefs.setString(key, "value " + std::to_string(i));
    }
    for (auto _ : state) {
        if (!prefs.save()) state.SkipWithError("the save failed");
    }
    state.SetComplexityN(n);
    std::filesystem::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Preferences_Save)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond)->Complexity();

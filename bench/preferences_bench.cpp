// Saving the preferences store against its number of entries: the whole file is written each
// time (a fresh file beside it, made durable, renamed over the old one), so the cost should
// grow with the file and no faster. In play the write runs on the store's writer thread; the
// frame pays only the hand-over, measured apart, as is loading a big file.
#include <chrono>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/scene/preferences.h"

namespace {

namespace fs = std::filesystem;

void fill(rl::Preferences& prefs, int n, std::size_t padding = 0) {
    const std::string pad(padding, 'p');
    for (int i = 0; i < n; ++i) {
        // The three kinds in turn, as levels, settings and names mix them.
        const std::string key = "level" + std::to_string(i / 12 + 1) + ":" + std::to_string(i % 12 + 1) + "#" + std::to_string(i);
        if (i % 3 == 0) prefs.setInt(key, i);
        else if (i % 3 == 1) prefs.setFloat(key, static_cast<float>(i) * 0.25f);
        else prefs.setString(key, "value " + std::to_string(i) + pad);
    }
}

fs::path benchFolder(const char* name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::create_directories(dir);
    return dir;
}

// The frame's share of a save: one change, then the snapshot handed to the writer thread. The
// write itself runs outside the timing, as it runs beside the frames in play.
void BM_Preferences_Handover(benchmark::State& state) {
    const fs::path dir = benchFolder("ridgeline-bench-prefs-handover");
    rl::Preferences prefs(dir / "preferences.json");
    const int n = static_cast<int>(state.range(0));
    fill(prefs, n);
    prefs.save();
    int score = 0;
    for (auto _ : state) {
        prefs.setInt("best score", ++score);
        prefs.saveInBackground();
        state.PauseTiming();
        prefs.flush();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}

// A change made while a write is in flight (kept aside), then the next frame's hand-over once
// that write is done (the change folded in).
void BM_Preferences_ChangeDuringWrite(benchmark::State& state) {
    const fs::path dir = benchFolder("ridgeline-bench-prefs-during");
    rl::Preferences prefs(dir / "preferences.json");
    const int n = static_cast<int>(state.range(0));
    fill(prefs, n);
    prefs.save();
    int score = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prefs.setInt("best score", ++score);
        prefs.saveInBackground();
        state.ResumeTiming();
        prefs.setInt("best score", ++score);
        prefs.setString("last level", std::to_string(score));
        state.PauseTiming();
        prefs.flush();
        state.ResumeTiming();
        prefs.saveInBackground();
        state.PauseTiming();
        prefs.flush();
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}

// Loading a file of about 100 MB (1,000,000 entries, strings padded), as the store starts.
void BM_Preferences_LoadBig(benchmark::State& state) {
    const fs::path dir = benchFolder("ridgeline-bench-prefs-big");
    const fs::path file = dir / "preferences.json";
    {
        rl::Preferences prefs(file);
        fill(prefs, 1'000'000, 200);
        if (!prefs.save()) state.SkipWithError("the save failed");
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    int run = 0;
    for (auto _ : state) {
        rl::Preferences prefs(file);
        benchmark::DoNotOptimize(prefs.hasKey("level1:1#0"));
        state.PauseTiming();
        {
            // The frame after the load that changes a value: the hand-over, then the write.
            auto start = std::chrono::steady_clock::now();
            prefs.setInt("runs", ++run);
            prefs.saveInBackground();
            auto handed = std::chrono::steady_clock::now();
            prefs.flush();
            auto written = std::chrono::steady_clock::now();
            state.counters["handover_ms"] = std::chrono::duration<double, std::milli>(handed - start).count();
            state.counters["write_ms"] = std::chrono::duration<double, std::milli>(written - handed).count();
        }
        state.ResumeTiming();
    }
    fs::remove_all(dir);
}

void BM_Preferences_Save(benchmark::State& state) {
    const fs::path dir = benchFolder("ridgeline-bench-prefs");
    rl::Preferences prefs(dir / "preferences.json");
    const int n = static_cast<int>(state.range(0));
    fill(prefs, n);
    for (auto _ : state) {
        if (!prefs.save()) state.SkipWithError("the save failed");
    }
    state.SetComplexityN(n);
    fs::remove_all(dir);
}

}  // namespace

BENCHMARK(BM_Preferences_Save)->Arg(1000)->Arg(10000)->Arg(50000)->Iterations(5)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Preferences_Handover)->Arg(10000)->Arg(50000)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Preferences_ChangeDuringWrite)->Arg(10000)->Arg(50000)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Preferences_LoadBig)->Iterations(2)->Unit(benchmark::kMillisecond);

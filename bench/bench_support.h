#pragma once
// Shared pieces of the benchmark programs: the engine every benchmark builds for itself, the
// frame loop that times each frame on its own (so that a median exists beside the mean), and
// the counters that print the figure a workload asks for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace rlbench {

// The frame time every workload steps with.
inline constexpr float kFrameSeconds = 1.0f / 60.0f;
// Frames stepped before measuring, and frames measured, for the frame workloads.
inline constexpr int kWarmUpFrames = 60;
inline constexpr int kMeasuredFrames = 600;

// Only one engine may exist at a time, so each benchmark run makes its own and drops it at
// the end of the run.
inline rl::EngineOptions engineOptions() { return rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR}; }

// Loads a scene made in code (`{"name": ..., "objects": [...]}`) as a file would be loaded:
// written to a scratch file, read through the scene loader and the file removed again.
void loadGeneratedScene(rl::Engine& engine, const nlohmann::json& scene);

// What one pair of clock reads costs on average, taken off every timed sample so that short
// frames are not inflated by the timing itself.
double clockOverheadSeconds();

// Times `frame` once per benchmark iteration and hands the time to the benchmark (register
// the benchmark with UseManualTime), keeping every sample for the median. The clock here
// moves in steps of about 10 ns, so a frame much shorter than a microsecond is timed in
// blocks of `framesPerSample` frames (then one iteration is one block).
class FrameSamples {
public:
    template <class F> void run(benchmark::State& state, F&& frame, int framesPerSample = 1) {
        runThen(state, [&] {
            for (int i = 0; i < framesPerSample; ++i) frame();
        }, [] {});
    }
    // The same, one frame per iteration, with `after` run after each frame outside the timing
    // (counting what the frame left, say).
    template <class F, class After> void runThen(benchmark::State& state, F&& frame, After&& after) {
        const double overhead = clockOverheadSeconds();
        samples_.reserve(static_cast<std::size_t>(state.max_iterations));
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            const auto t1 = std::chrono::steady_clock::now();
            const double s = std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - overhead);
            state.SetIterationTime(s);
            samples_.push_back(s);
            after();
        }
    }
    // A sample timed elsewhere (a part of each frame), kept for its mean and median.
    void add(double seconds) { samples_.push_back(std::max(0.0, seconds)); }
    double total() const;
    double mean() const { return samples_.empty() ? 0 : total() / static_cast<double>(samples_.size()); }
    double median() const;

    // Sets `name` to the mean and `name_median` to the median of (sample time ÷ perSample),
    // printed in seconds with a unit prefix ("3.1ns", "42us").
    void report(benchmark::State& state, const char* name, double perSample) const;

private:
    std::vector<double> samples_;
};

// Seconds per `perIteration` things, averaged over the run: "per_call=2.1ns".
inline benchmark::Counter timePer(double perIteration) {
    return benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Steps `frames` frames of the running engine.
inline void stepFrames(rl::Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.step(kFrameSeconds);
}

}  // namespace rlbench

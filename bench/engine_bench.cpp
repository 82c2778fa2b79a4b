// The frame workloads: the empty frame (W0), the trivial step over many objects (W1) beside
// its floor, spawning and removing a small template, and many timed sequences and
// repeating invocations running at once.
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/floor.h"
#include "engine/engine.h"
#include "engine/scene/register.h"

namespace {

using rlbench::FrameSamples;
using rlbench::kFrameSeconds;

// W1's component: its frame step adds the frame time to a member.
class BenchTicker final : public rl::Component {
public:
    float elapsed = 0;
    void frame() override { elapsed += rl::gameClock().deltaTime(); }
};

// The same step reading a clock it found once: shows what reaching the clock through the
// running engine costs on every step.
class BenchTickerCachedClock final : public rl::Component {
public:
    float elapsed = 0;
    void awake() override { clock_ = &rl::gameClock(); }
    void frame() override { elapsed += clock_->deltaTime(); }

private:
    const rl::GameClock* clock_ = nullptr;
};

// The spawning template's second component: a reference into its own tree, which every copy
// must point at its own copy of the child.
class BenchLinked final : public rl::Component {
public:
    rl::ObjectRef muzzle;
};

// A timed sequence that waits 0.1 s in a loop. The first wait spreads the sequences over the
// six frames of one period, so that every frame has about the same share of them due.
class BenchPulser final : public rl::Component {
public:
    float phase = 0;
    int pulses = 0;
    void start() override { startSequence(pulse()); }
    rl::Sequence pulse() {
        co_await rl::wait(phase);
        for (;;) {
            co_await rl::wait(0.1f);
            ++pulses;
        }
    }
};

// The same period as a repeating invocation by name.
class BenchInvoker final : public rl::Component {
public:
    float phase = 0;
    int ticks = 0;
    void start() override { invokeRepeating("tick", phase, 0.1f); }
    void tick() { ++ticks; }
};

}  // namespace

RL_COMPONENT(BenchTicker)
RL_COMPONENT(BenchTickerCachedClock)
RL_COMPONENT(BenchLinked, RL_FIELDS(muzzle))
RL_COMPONENT(BenchPulser)
RL_COMPONENT(BenchInvoker, RL_OPERATIONS(tick))

namespace {

// Steps frames back to back after the warm-up; every benchmark iteration is one frame.
void measureFrames(benchmark::State& state, rl::Engine& engine, const char* figure, double perFrame) {
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    FrameSamples frames;
    frames.run(state, [&] { engine.step(kFrameSeconds); });
    frames.report(state, figure, perFrame);
}

// --- W0: the empty frame ---

// The empty frame lasts a few clock steps, so it is timed in blocks of frames: one iteration
// is a block, and the median is over the blocks.
constexpr int kEmptyFramesPerBlock = 100;

void BM_W0_EmptyFrame(benchmark::State& state) {
    rl::Engine engine(rlbench::engineOptions());
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    FrameSamples blocks;
    blocks.run(state, [&] { engine.step(kFrameSeconds); }, kEmptyFramesPerBlock);
    blocks.report(state, "per_frame", kEmptyFramesPerBlock);
}

// --- W1: the trivial step ---

template <class Step> void frameSteps(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    for (int i = 0; i < count; ++i) engine.scene().createObject("Ticker").addComponent<Step>();
    measureFrames(state, engine, "per_step", count);
}

void BM_W1_FrameSteps(benchmark::State& state) { frameSteps<BenchTicker>(state); }
void BM_W1_FrameSteps_CachedClock(benchmark::State& state) { frameSteps<BenchTickerCachedClock>(state); }

// The floor: the same components, heap-allocated one by one, stepped by a plain loop.
void BM_W1_Floor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());  // the step reads the running engine's clock
    std::vector<std::unique_ptr<rl::Component>> owned;
    std::vector<rl::Component*> components;
    for (int i = 0; i < count; ++i) {
        owned.push_back(std::make_unique<BenchTicker>());
        components.push_back(owned.back().get());
    }
    for (int i = 0; i < rlbench::kWarmUpFrames; ++i) rlbench::frameAll(components);
    FrameSamples frames;
    frames.run(state, [&] { rlbench::frameAll(components); });
    frames.report(state, "per_call", count);
}

// The same plain loop over the components a scene made, in the scene's own memory layout
// (each component allocated between its object and the object's lists): tells the cost of
// the engine's loop from the cost of where the components lie.
void BM_W1_Floor_SceneLayout(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    std::vector<rl::Component*> components;
    for (int i = 0; i < count; ++i) {
        auto& c = engine.scene().createObject("Ticker").addComponent<BenchTicker>();
        components.push_back(&c);
    }
    for (int i = 0; i < rlbench::kWarmUpFrames; ++i) rlbench::frameAll(components);
    FrameSamples frames;
    frames.run(state, [&] { rlbench::frameAll(components); });
    frames.report(state, "per_call", count);
}

// --- spawning and removing ---

// A template of 3 children and 2 components is copied and the copy removed at the end of the
// same frame. Optional bystanders show what a removal costs in a fuller scene.
void BM_SpawnAndRemove(benchmark::State& state) {
    const int bystanders = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    rl::Scene& scene = engine.scene();
    for (int i = 0; i < bystanders; ++i) scene.createObject("Prop");
    rl::SceneObject& original = scene.createObject("Soldier");
    original.addComponent<BenchTicker>();
    auto& linked = original.addComponent<BenchLinked>();
    linked.muzzle = &scene.createObject("Muzzle", &original);
    scene.createObject("Eyes", &original);
    scene.createObject("Feet", &original);

    auto frame = [&] {
        scene.destroy(scene.instantiate(original));
        engine.step(kFrameSeconds);
    };
    for (int i = 0; i < rlbench::kWarmUpFrames; ++i) frame();
    FrameSamples frames;
    frames.run(state, frame);
    frames.report(state, "per_spawn", 1);
}

// Removing every object at once, as a scene switch does: objects that share a name and a
// tag, as many of a level's props do.
void BM_ClearScene(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) engine.scene().createObject("Prop").addComponent<BenchTicker>();
        state.ResumeTiming();
        engine.scene().clear();
    }
    state.counters["per_object"] = rlbench::timePer(count);
}

// --- timed sequences and repeating invocations ---

template <class Periodic> void periodic(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    for (int i = 0; i < count; ++i)
        engine.scene().createObject("Pulse").addComponent<Periodic>().phase = static_cast<float>(i % 6) * kFrameSeconds;
    measureFrames(state, engine, "per_frame", 1);
    // Mean only: frame time shared out over the running sequences or invocations.
    state.counters["per_owner"] = rlbench::timePer(count);
}

void BM_Sequences(benchmark::State& state) { periodic<BenchPulser>(state); }
void BM_InvokeRepeating(benchmark::State& state) { periodic<BenchInvoker>(state); }

}  // namespace

BENCHMARK(BM_W0_EmptyFrame)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_W1_FrameSteps)->Arg(1000)->Arg(10000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_W1_Floor)->Arg(1000)->Arg(10000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_W1_FrameSteps_CachedClock)->Arg(1000)->Arg(10000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_W1_Floor_SceneLayout)->Arg(1000)->Arg(10000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpawnAndRemove)->Arg(0)->Arg(10000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearScene)->Arg(1000)->Arg(10000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sequences)->Arg(1000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvokeRepeating)->Arg(1000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// The first level as the player meets it: its logic frame (soldiers, navigation, physics, the
// player's rig and interface, no rendering) early on and half a minute in, when the alerted
// soldiers chase and fire; and its load, the navigation mesh included.
#include "bench_support.h"
#include "game/level/LevelLogic.h"
#include "game/core/player_values.h"

namespace {

void BM_FirstLevel_Frame(benchmark::State& state) {
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    rl::Engine engine(rlbench::engineOptions());
    engine.loadScene("Level1.1");
    rlbench::stepFrames(engine, static_cast<int>(state.range(0)));
    rlbench::FrameSamples samples;
    samples.run(state, [&] { engine.step(rlbench::kFrameSeconds); });
    samples.report(state, "per_frame", 1);
}

void BM_FirstLevel_Load(benchmark::State& state) {
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    rl::Engine engine(rlbench::engineOptions());
    for (auto _ : state) {
        engine.loadScene("Level1.1");  // made at once: loads outside a frame switch on the spot
    }
}

}  // namespace

// From second 1 (calm), and from second 30 (the chase), 600 frames each.
BENCHMARK(BM_FirstLevel_Frame)->Arg(rlbench::kWarmUpFrames)->Arg(1800)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstLevel_Load)->Iterations(10)->Unit(benchmark::kMillisecond);

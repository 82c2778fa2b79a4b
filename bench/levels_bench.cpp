// Every level of the campaign against its budget: the logic frame (soldiers, navigation,
// physics, the player's rig and display, no rendering) early on and in the thick of the fight,
// and what the player's view would cost to draw (draw calls and triangles, counted without a
// GPU). The fight is played by the bot from the level's start; its own share of the frame is
// timed apart, so the game's frame without it is known.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_support.h"
#include "engine/base/random.h"
#include "engine/base/trace.h"
#include "engine/render/render_stats.h"
#include "engine/scene/scene.h"
#include "game/bot/bot.h"
#include "game/core/player_values.h"
#include "game/enemies/FollowBehavior.h"
#include "game/level/LevelLogic.h"

namespace {

constexpr int kLevels = 12;
// The fight starts when the first soldier is alerted or the bot has fired; a level where
// neither happens by then is measured from there.
constexpr int kLatestFightStartFrames = 60 * 60;

std::string levelName(int n) { return "Level1." + std::to_string(n); }

// A fresh run of one level, as the game starts it from the level screen.
void startLevel(rl::Engine& engine, int level) {
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    rl::Random::seed(1);  // the headless runs' seed, so the bench plays the run they show
    engine.loadScene(levelName(level));
}

// The bot's frame, timed on its own. It stands in the engine where the bot would.
class TimedBot : public rl::EngineSystem {
public:
    explicit TimedBot(rl::Engine& engine) : bot(engine) {}
    void frameBegin() override {
        const auto t0 = std::chrono::steady_clock::now();
        bot.frameBegin();
        const auto t1 = std::chrono::steady_clock::now();
        last = std::chrono::duration<double>(t1 - t0).count();
    }
    bot::Bot bot;
    double last = 0;
};

// A calm soldier that notices the player (or the first shot) starts its chase.
bool anySoldierAlerted(const rl::Scene& scene) {
    bool alerted = false;
    scene.forEachObject([&](rl::SceneObject& o) {
        if (alerted || !o.activeInHierarchy()) return;
        if (auto* f = o.getComponent<FollowBehavior>(); f && f->isActiveAndEnabled()) alerted = true;
    });
    return alerted;
}

// Seconds, printed with a unit and its prefix like the other frame workloads ("412us"): a rate
// counter divides the run's measured time (`measured`, the frames' total) by its value, and
// inverted prints that.
benchmark::Counter seconds(double s, double measured) {
    using benchmark::Counter;
    return Counter(s > 0 ? measured / s : 1e300, Counter::kIsRate | Counter::kInvert);
}

struct Drawn {
    int drawCalls = 0, triangles = 0;
    void atLeast(const rl::RenderStats& r) {
        drawCalls = std::max(drawCalls, r.drawCalls);
        triangles = std::max(triangles, r.triangles);
    }
};

// Times `state`'s iterations, one engine frame each, and runs `after` after every frame
// (outside the timing).
template <class After> rlbench::FrameSamples timeFrames(benchmark::State& state, rl::Engine& engine, After&& after) {
    rlbench::FrameSamples frames;
    frames.runThen(state, [&] { engine.step(rlbench::kFrameSeconds); }, after);
    frames.report(state, "per_frame", 1);
    return frames;
}

// Calm: no bot, 600 frames from second 1. The view is counted at second 1.
void BM_Level_Early(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    startLevel(engine, level);
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    const rl::RenderStats start = rl::countFrame(engine.scene());
    timeFrames(state, engine, [] {});
    state.counters["draws_start"] = start.drawCalls;
    state.counters["tris_start"] = start.triangles;
    state.SetLabel(levelName(level));
}

// The same calm frames with every kind of the event trace written to a file: what --trace
// costs (BM_Level_Early is the cost with it off).
void BM_Level_Early_Traced(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    rl::Trace::start(rl::kAllTraceKinds, std::filesystem::temp_directory_path() / "ridgeline-bench-trace.jsonl");
    startLevel(engine, level);
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    timeFrames(state, engine, [] {});
    rl::Trace::stop();
    state.SetLabel(levelName(level));
}

// The fight: the bot plays from the start; 600 frames from the first alert or shot.
void BM_Level_Fight(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    TimedBot player(engine);
    engine.addSystem(player);
    startLevel(engine, level);
    int frame = 0;
    while (frame < kLatestFightStartFrames && player.bot.figures().shotsFired == 0 && !anySoldierAlerted(engine.scene())) {
        engine.step(rlbench::kFrameSeconds);
        ++frame;
    }
    const double fightStart = engine.clock().timePrecise();
    rlbench::FrameSamples bot;
    Drawn drawn;
    int frameOfWin = -1, measured = 0;
    const rlbench::FrameSamples frames = timeFrames(state, engine, [&] {
        bot.add(player.last);
        drawn.atLeast(rl::countFrame(engine.scene()));
        ++measured;
        if (frameOfWin < 0 && (player.bot.figures().won || player.bot.figures().lost)) frameOfWin = measured;
    });
    engine.removeSystem(player);
    state.counters["bot"] = seconds(bot.mean(), frames.total());
    state.counters["bot_median"] = seconds(bot.median(), frames.total());
    state.counters["draws_max"] = drawn.drawCalls;
    state.counters["tris_max"] = drawn.triangles;
    // When the fight began (game seconds), and after how many measured frames the level was
    // over (-1: still going at the end of the window).
    state.counters["fight_from_s"] = fightStart;
    state.counters["over_at_frame"] = frameOfWin;
    state.SetLabel(levelName(level));
}

}  // namespace

BENCHMARK(BM_Level_Early)->DenseRange(1, kLevels)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_Early_Traced)->Arg(1)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level_Fight)->DenseRange(1, kLevels)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

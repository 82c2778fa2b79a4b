// W3: an operation with one float argument (hp -= amount) reached by name, beside the same
// operation called directly, and the ways a name can be given, so that the cost of turning
// text into a name shows on its own.
#include <string>

#include "bench/bench_support.h"
#include "engine/engine.h"
#include "engine/scene/register.h"

namespace {

class BenchHealth final : public rl::Component {
public:
    float hp = 100;
    void takeDamage(float amount) { hp -= amount; }
};

}  // namespace

RL_COMPONENT(BenchHealth, RL_FIELDS(hp), RL_OPERATIONS(takeDamage))

namespace {

constexpr int kWarmUpCalls = 100'000;
constexpr int kMeasuredCalls = 1'000'000;
constexpr float kAmount = 0.001f;

// One receiver on one object; every benchmark iteration is one call.
template <class Call> void measureCalls(benchmark::State& state, Call&& call) {
    rl::Engine engine(rlbench::engineOptions());
    rl::SceneObject& target = engine.scene().createObject("Target");
    BenchHealth& health = target.addComponent<BenchHealth>();
    for (int i = 0; i < kWarmUpCalls; ++i) call(target, health);
    for (auto _ : state) {
        call(target, health);
        // The hit must land in memory every call, as it would for anything else to see it.
        benchmark::ClobberMemory();
    }
    state.counters["per_call"] = rlbench::timePer(1);
}

void BM_W3_DirectCall(benchmark::State& state) {
    measureCalls(state, [](rl::SceneObject&, BenchHealth& h) { h.takeDamage(kAmount); });
}

void BM_W3_SendMessage_PrebuiltName(benchmark::State& state) {
    const rl::Name message("takeDamage");
    measureCalls(state, [&](rl::SceneObject& o, BenchHealth&) { o.sendMessage(message, kAmount); });
}

void BM_W3_SendMessage_NameFromString(benchmark::State& state) {
    const std::string text = "takeDamage";
    measureCalls(state, [&](rl::SceneObject& o, BenchHealth&) { o.sendMessage(rl::Name(text), kAmount); });
}

void BM_W3_ComponentCall_PrebuiltName(benchmark::State& state) {
    const rl::Name operation("takeDamage");
    measureCalls(state, [&](rl::SceneObject&, BenchHealth& h) { h.call(operation, kAmount); });
}

}  // namespace

BENCHMARK(BM_W3_DirectCall)->Iterations(kMeasuredCalls)->UseRealTime();
BENCHMARK(BM_W3_SendMessage_PrebuiltName)->Iterations(kMeasuredCalls)->UseRealTime();
BENCHMARK(BM_W3_SendMessage_NameFromString)->Iterations(kMeasuredCalls)->UseRealTime();
BENCHMARK(BM_W3_ComponentCall_PrebuiltName)->Iterations(kMeasuredCalls)->UseRealTime();

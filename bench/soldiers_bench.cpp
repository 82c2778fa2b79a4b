// The soldiers themselves: 10, 100 and 1,000 soldiers of the game (calm patrols, wanderers,
// chasers and static shooters, a quarter each) around the player on open ground, each with its
// navigation agent, clip animation, line tests and tag lookups. Figures: the frame, and the
// frame per soldier, so that the growth with the count shows.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "game/level/LevelLogic.h"

namespace {

using nlohmann::json;

// Builds soldier i of n as scene JSON. Everything follows from the two numbers, with nothing
// random, so each run with the same count gets the same field.
json soldier(int i, int n) {
    // The angle spreads the soldiers evenly round the origin, while the distance cycles through
    // five rings by index: 25, 28.75, 32.5, 36.25 and 40. Soldier 7 of 10 has i % 5 = 2, so it
    // stands at 32.5.
    const float a = 2 * rl::kPi * static_cast<float>(i) / static_cast<float>(n);
    const float r = 25 + 15 * static_cast<float>(i % 5) / 4;
    const std::string name = fmt::format("Soldier{}", i);
    const json at = {r * std::cos(a), 0, r * std::sin(a)};
    json route = json::array();
    // Route points are children of the soldier, so its own position is subtracted to make them
    // local. P0 uses the soldier's own angle and comes out at offset zero; P1 and P2 lie 0.1 and
    // 0.2 radians further along the same ring, about 2.5 and 5 units away at radius 25.
    for (int k = 0; k < 3; ++k) {
        const float b = a + 0.1f * static_cast<float>(k);
        route.push_back({{"name", fmt::format("P{}", k)}, {"position", {r * std::cos(b) - at[0].get<float>(), 0, r * std::sin(b) - at[2].get<float>()}}});
    }
    json components = {
        {{"type", "CapsuleCollider"}, {"center", {0, 0.9, 0}}, {"radius", 0.3}, {"height", 1.8}},
        {{"type", "NavMeshAgent"}, {"speed", 3.5}},
        {{"type", "ClipAnimation"}, {"clips", {"Walk", "Run", "Idle", "Idle2", "Aim", "Fire", "Standing"}}},
        {{"type", "AudioSource"}},
    };
    // Behaviours refer to objects by path. The index in the name keeps these paths distinct per
    // soldier, and they must match the child names Muzzle, Route and P0 to P2 given in the
    // returned object.
    const std::string self = name, muzzle = name + "/Muzzle";
    json points = json::array({name + "/Route/P0", name + "/Route/P1", name + "/Route/P2"});
    // The remainder picks the role: 0 patrols, 1 wanders, 2 chases, 3 shoots from its place. With
    // 10 soldiers the split is 3, 3, 2 and 2, not exact quarters.
    const int kind = i % 4;
    if (kind == 3) {
        components.push_back({{"type", "StaticFireBehavior"}, {"returnPosition", name + "/Route/P1"}, {"fireAnimation", "Fire"},
                              {"standingAnimation", "Standing"}, {"particle", muzzle}, {"shootSound", "enemyshot"}, {"damage", 0.0}});
    } else {
        if (kind == 0)
            components.push_back({{"type", "PatrolBehavior"}, {"patrolPoints", points}, {"patrolWalkAnimationList", {"Walk"}},
                                  {"patrolIdleAnimationList", {"Idle", "Idle2"}}, {"navAgent", self}});
        if (kind == 1)
            components.push_back({{"type", "WanderBehavior"}, {"wanderWalkAnimation", "Walk"}, {"wanderIdleAnimationList", {"Idle"}},
                                  {"navAgent", self}});
        // All three walking kinds carry this behaviour, but it starts enabled only for kind 2; for
        // the other two it is present and switched off.
        components.push_back({{"type", "FollowBehavior"}, {"enabled", kind == 2}, {"followApproachAnimation", "Run"},
                              {"followIdleAnimation", "Aim"}, {"navAgent", self}, {"particle", muzzle}, {"shootSound", "enemyshot"}});
        components.push_back({{"type", "PatrolActionBehavior"}, {"enabled", false}, {"patrolPoints", points},
                              {"patrolWalkAnimationList", {"Walk"}}, {"patrolIdleAnimationList", {"Fire"}}, {"navAgent", self},
                              {"particle", muzzle}, {"shootSound", "enemyshot"}, {"damage", 0.0}});
    }
    return {{"name", name}, {"tag", "Terrorist"}, {"position", at}, {"components", components},
            {"children", {{{"name", "Muzzle"}, {"components", {{{"type", "GunParticles"}}}}}, {{"name", "Route"}, {"children", route}}}}};
}

json scene(int n) {
    // The ground is 1 high and centred at -0.5, so its top is at height 0, where the soldiers are
    // placed. It reaches 100 from the origin, well beyond the outermost ring at 40.
    json objects = {
        {{"name", "Ground"}, {"position", {0, -0.5, 0}}, {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 200}}}}}},
        {{"prefab", "PlayerRig"}, {"name", "PlayerRig"}},
    };
    for (int i = 0; i < n; ++i) objects.push_back(soldier(i, n));
    return json{{"name", fmt::format("SoldierField{}", n)}, {"objects", objects}};
}

// The level logic is reset before the engine is built and the scene loaded, and the warm-up frames
// run before sampling starts, so they stay out of the figures.
void BM_Soldiers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    LevelLogic::resetForNewRun();
    rl::Engine engine(rlbench::engineOptions());
    rlbench::loadGeneratedScene(engine, scene(n));
    // The player takes no damage here (damage 0), so the chase and the fire go on all run.
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    rlbench::FrameSamples samples;
    samples.run(state, [&] { engine.step(rlbench::kFrameSeconds); });
    // One set of samples is reported twice, with 1 for the whole frame and with n for each
    // soldier's share.
    samples.report(state, "per_frame", 1);
    samples.report(state, "per_soldier", n);
}

}  // namespace

BENCHMARK(BM_Soldiers)->Arg(10)->Arg(100)->Arg(1000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

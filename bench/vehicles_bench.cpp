// The vehicle layer: N AI cars (10, 50), each lapping its own stadium circuit (60 x 30, ten
// waypoints) on one large flat ground, with its raycast vehicle (four wheel rays a physics
// step), its rigid body and its driver. Figures: the frame, and the frame per car.
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench_support.h"

namespace {

using nlohmann::json;

json circuit(int i, rl::Vec3 at) {
    const float c = std::cos(rl::kPi / 4) * 15;
    const float xz[10][2] = {{-15, -15}, {15, -15}, {15 + c, -c}, {30, 0}, {15 + c, c},
                             {15, 15},   {-15, 15}, {-15 - c, c}, {-30, 0}, {-15 - c, -c}};
    const std::string name = fmt::format("Circuit{}", i);
    json points = json::array(), items = json::array();
    for (int k = 0; k < 10; ++k) {
        points.push_back({{"name", fmt::format("P{}", k)}, {"position", {xz[k][0], 0, xz[k][1]}}});
        items.push_back(fmt::format("{}/P{}", name, k));
    }
    return {{"name", name}, {"position", {at.x, at.y, at.z}},
            {"components", {{{"type", "WaypointRoute"}, {"smoothRoute", true}, {"waypointList", {{"items", items}}}}}},
            {"children", points}};
}

json car(int i, rl::Vec3 at) {
    return {{"name", fmt::format("Car{}", i)}, {"tag", "Vehicle"},
            {"position", {at.x - 15, 0.45, at.z - 15}}, {"rotation", {0, 90, 0}},
            {"components",
             {{{"type", "BoxCollider"}, {"center", {0, 0.5, 0}}, {"size", {1.8, 0.6, 4.2}}},
              {{"type", "Rigidbody"}, {"mass", 1200}},
              {{"type", "CarController"}, {"topSpeed", 20}, {"wheelHeight", 0.3}},
              {{"type", "CarAIControl"}, {"circuit", fmt::format("Circuit{}", i)}}}}};
}

json scene(int n) {
    json objects = {{{"name", "Ground"}, {"position", {0, -0.5, 0}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {1000, 1, 1000}}}}}}};
    for (int i = 0; i < n; ++i) {
        // Ten circuits a row, 80 apart across and 50 along: no car meets another.
        const rl::Vec3 at(static_cast<float>(i % 10) * 80 - 360, 0, static_cast<float>(i / 10) * 50 - 100);
        objects.push_back(circuit(i, at));
        objects.push_back(car(i, at));
    }
    return json{{"name", fmt::format("CarCircuits{}", n)}, {"objects", objects}};
}

void BM_AICars(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    rl::Engine engine(rlbench::engineOptions());
    rlbench::loadGeneratedScene(engine, scene(n));
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    rlbench::FrameSamples samples;
    samples.run(state, [&] { engine.step(rlbench::kFrameSeconds); });
    samples.report(state, "per_frame", 1);
    samples.report(state, "per_car", n);
}

}  // namespace

BENCHMARK(BM_AICars)->Arg(10)->Arg(50)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// W2 — soldiers: N soldiers on a ring of radius 60 around the player, each frame looking the
// player up by tag, testing the line to it, turning towards it and moving along the ring.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "bench_support.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "engine/scene/register.h"

namespace {

// Built once at start-up, so the lookups made every frame do not pay for turning text into a name.
const rl::Name kPlayer{"Player"};

// One walker on the ring. Its frame work is a tag lookup, a line test, a turn and a move, and it
// counts its tests in totals shared by all soldiers.
class W2Soldier : public rl::Component {
public:
    float angle = 0;
    // Shared by every soldier and kept from one benchmark run to the next, so the benchmark has to
    // zero them itself.
    static inline long long looks = 0, clear = 0;

    void frame() override {
        rl::SceneObject* player = rl::findWithTag(kPlayer);  // every frame, on purpose
        // Without a player the soldier neither moves nor counts a look.
        if (!player) return;
        rl::RaycastHit hit;
        const rl::Vec3 from = object().position(), to = player->position();
        // The line starts inside the soldier's own capsule, which line tests do not report.
        if (rl::Physics::linecast(from, to, &hit) && hit.collider->object().compareTag(kPlayer)) ++clear;
        ++looks;
        const float dt = rl::gameClock().deltaTime();
        // The fraction is of the turn still left, so the soldier eases towards the player: at 1/60
        // s a frame it covers about 0.083 of it.
        object().setRotation(rl::slerp(object().rotation(), rl::lookRotation(to - from), 5 * dt));
        // 2/60 radians a second at radius 60 is a walking speed of 2 units a second. The position
        // is worked out afresh from the angle, so the radius does not drift.
        angle += (2.0f / 60.0f) * dt;
        object().setPosition({60 * std::cos(angle), 1, 60 * std::sin(angle)});
    }
};

// Gives an empty list when the file cannot be opened, which the caller takes as a reason to skip.
std::vector<rl::Vec3> obstacles() {
    // The shared obstacle list sits beside the repository.
    const auto file = std::filesystem::path(RIDGELINE_ROOT_DIR) / ".." / "shared" / "bench" / "w2_obstacles.csv";
    std::ifstream in(file);
    std::vector<rl::Vec3> points;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        rl::Vec3 p;
        char comma;
        // A line that does not begin with three separated numbers, such as a heading, is dropped
        // without an error.
        if (s >> p.x >> comma >> p.y >> comma >> p.z) points.push_back(p);
    }
    return points;
}

rl::SceneObject& box(rl::Scene& scene, const char* name, rl::Vec3 centre, rl::Vec3 size) {
    rl::SceneObject& o = scene.createObject(name);
    o.setPosition(centre);
    o.addComponent<rl::BoxCollider>().size = size;
    return o;
}

void BM_W2_Soldiers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto points = obstacles();
    // Checked before the engine exists, so a missing list costs no set-up and gives no figures for
    // an emptier scene.
    if (points.empty()) {
        state.SkipWithError("shared/bench/w2_obstacles.csv not found beside the repository");
        return;
    }
    rl::Engine engine(rlbench::engineOptions());
    rl::Scene& scene = engine.scene();
    box(scene, "Ground", {0, -0.5f, 0}, {200, 1, 200});
    for (const rl::Vec3& p : points) box(scene, "Obstacle", p, {2, 3, 2});
    // The tag goes on the object that owns the collider, because the line test checks the tag of
    // the object it hits.
    box(scene, "Player", {0, 1, 0}, {1, 2, 1}).setTag(kPlayer);
    for (int i = 0; i < n; ++i) {
        const float a = 2 * rl::kPi * static_cast<float>(i) / static_cast<float>(n);
        rl::SceneObject& s = scene.createObject("Soldier");
        // The same formula as in the soldier's frame, with the same angle handed over below, so
        // the first frame brings no jump.
        s.setPosition({60 * std::cos(a), 1, 60 * std::sin(a)});
        auto& capsule = s.addComponent<rl::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.2f + 2 * 0.3f;  // a straight section of 1.2
        s.addComponent<W2Soldier>().angle = a;
    }
    rlbench::stepFrames(engine, rlbench::kWarmUpFrames);
    // Drops the looks made during warm-up, so the clear share covers the measured frames only.
    W2Soldier::looks = W2Soldier::clear = 0;
    rlbench::FrameSamples samples;
    samples.run(state, [&] { engine.step(rlbench::kFrameSeconds); });
    samples.report(state, "per_frame", 1);
    // A count of 0 measures the scene without soldiers; there is then no share per soldier, and no
    // looks to divide by below.
    if (n > 0) samples.report(state, "per_soldier", n);
    state.counters["clear_share"] = W2Soldier::looks ? static_cast<double>(W2Soldier::clear) / W2Soldier::looks : 0;
}

}  // namespace

RL_COMPONENT(W2Soldier)

BENCHMARK(BM_W2_Soldiers)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Iterations(rlbench::kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

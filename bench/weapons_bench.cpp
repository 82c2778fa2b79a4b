// The guns' two heavy moments: a burst of 8-ray shots into a crowd of 100 soldiers (rays,
// "BulletHit" messages, impact marks), and a sniper bullet's flight through a level with
// obstacles and soldiers (one flight step: drop, wind, an all-hits ray cast, strikes).
#include <chrono>
#include <cmath>
#include <vector>

#include "bench_support.h"
#include "engine/base/random.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "game/effects/DamageEnemy.h"
#include "game/level/LevelLogic.h"
#include "game/player/RayFirer.h"
#include "kits/sniper/sniper_bullet.h"

namespace {

const rl::Name kTerrorist{"Terrorist"};
const rl::Name kDesert{"Desert"};

void ground(rl::Scene& scene, float size) {
    rl::SceneObject& g = scene.createObject("Ground");
    g.setTag(kDesert);
    g.setPosition({0, -0.5f, 0});
    g.addComponent<rl::BoxCollider>().size = {size, 1, size};
}

// A soldier body that never falls: the figures are for the shots, not for deaths.
void soldier(rl::Scene& scene, rl::Vec3 at) {
    rl::SceneObject& s = scene.createObject("Soldier");
    s.setTag(kTerrorist);
    s.setPosition(at);
    auto& capsule = s.addComponent<rl::CapsuleCollider>();
    capsule.center = {0, 0.9f, 0};
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    auto& hp = s.addComponent<DamageEnemy>();
    hp.HP = 1e30f;
    hp.decayFX = hp.particleHit = hp.particleFlow = rl::Engine::current().content().prefab("BloodDecal");
}

void BM_Shot8RaysIntoACrowd(benchmark::State& state) {
    LevelLogic::resetForNewRun();
    LevelLogic::enemyActive = true;  // the first hit's alert is a one-off, not the shot's cost
    rl::Random::seed(1);
    rl::Engine engine(rlbench::engineOptions());
    rl::Scene& scene = engine.scene();
    ground(scene, 200);
    // 100 soldiers in a 10 × 10 block 10 to 28 units ahead, 2 units apart.
    for (int i = 0; i < 100; ++i) soldier(scene, {-9.0f + 2.0f * static_cast<float>(i % 10), 0, 10.0f + 2.0f * static_cast<float>(i / 10)});
    LevelLogic::enemyTerroristInScene = 100;
    rl::SceneObject& gun = scene.createObject("FirePoint");
    gun.setPosition({0, 1.5f, 0});
    auto& firer = gun.addComponent<RayFirer>();
    firer.projectilecount = 8;
    firer.inaccuracy = 0.08f;
    firer.impactblood = firer.impactnormal = engine.content().prefab("BloodSpray");
    rlbench::stepFrames(engine, 2);

    const double overhead = rlbench::clockOverheadSeconds();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        firer.shoot();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - overhead));
        // The marks go after their 10 s like in play; the frame is not part of the figure.
        engine.step(rlbench::kFrameSeconds);
    }
    state.counters["per_shot"] = rlbench::timePer(1);
    state.counters["per_ray"] = rlbench::timePer(8);
}

void BM_SniperBulletStep(benchmark::State& state) {
    LevelLogic::resetForNewRun();
    rl::Random::seed(1);
    rl::Engine engine(rlbench::engineOptions());
    rl::Scene& scene = engine.scene();
    ground(scene, 800);
    // A level: 200 buildings and 100 soldiers scattered over 400 × 400 units.
    for (int i = 0; i < 200; ++i) {
        rl::SceneObject& b = scene.createObject("Building");
        b.setPosition({rl::Random::range(-200.0f, 200.0f), 4, rl::Random::range(-200.0f, 200.0f)});
        b.addComponent<rl::BoxCollider>().size = {rl::Random::range(4.0f, 12.0f), 8, rl::Random::range(4.0f, 12.0f)};
    }
    for (int i = 0; i < 100; ++i) soldier(scene, {rl::Random::range(-200.0f, 200.0f), 0, rl::Random::range(-200.0f, 200.0f)});
    LevelLogic::enemyTerroristInScene = 100;
    const rl::PrefabRef bullet = engine.content().prefab("SniperBullet");
    rlbench::stepFrames(engine, 2);

    SniperBullet* flying = nullptr;
    long long steps = 0, flights = 0;
    const double overhead = rlbench::clockOverheadSeconds();
    for (auto _ : state) {
        if (!flying || flying->spent()) {
            // A new shot from the middle of the level, in a new direction, slightly upwards.
            engine.step(rlbench::kFrameSeconds);
            const float yaw = rl::Random::range(0.0f, 360.0f), pitch = rl::Random::range(-3.0f, 0.0f);
            rl::SceneObject& b = scene.instantiate(*bullet, {0, 1.6f, 0}, rl::fromEuler(pitch, yaw, 0));
            flying = b.getComponent<SniperBullet>();
            ++flights;
        }
        const auto t0 = std::chrono::steady_clock::now();
        flying->frame();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::max(0.0, std::chrono::duration<double>(t1 - t0).count() - overhead));
        ++steps;
    }
    state.counters["per_step"] = rlbench::timePer(1);
    state.counters["steps_per_flight"] = static_cast<double>(steps) / static_cast<double>(std::max(flights, 1LL));
}

}  // namespace

BENCHMARK(BM_Shot8RaysIntoACrowd)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SniperBulletStep)->Iterations(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

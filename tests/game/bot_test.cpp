// The bot wins every level of the build order within the game-time budget the level names.
// One case per level slot, so the levels run side by side under ctest; a slot whose scene
// has not been built yet is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/bot/bot.h"
#include "game/core/player_values.h"
#include "game/core/tags.h"
#include "game/level/LevelLogic.h"
#include "game/player/playercontroller.h"
#include "kits/advertising/advertising.h"

namespace {

// Every level of the build order, built or not: "Level1.1" ... "Level1.12".
std::vector<std::string> levelSlots() {
    std::vector<std::string> names;
    std::ifstream in(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "build.json");
    const nlohmann::json order = nlohmann::json::parse(in, nullptr, false);
    if (order.is_discarded()) return names;
    const nlohmann::json& list = order.is_object() && order.contains("scenes") ? order["scenes"] : order;
    for (const auto& entry : list) {
        const std::string name = entry.is_string() ? entry.get<std::string>() : entry.value("name", std::string());
        if (name.rfind("Level", 0) == 0 && name.find('.') != std::string::npos) names.push_back(name);
    }
    return names;
}

struct Outcome {
    bot::Figures figures;
    double gameTime = 0;
    float playerHealth = 0;
    int terrorists = 0, vehicles = 0, towers = 0;
};

Outcome playLevel(const std::string& level, double fps, float& budget) {
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    LevelLogic::intance.reset();
    ads::Advertising::instance().reset();
    rl::Random::seed(1);
    rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    bot::Bot player(engine);
    engine.addSystem(player);
    engine.loadScene(level);
    const float dt = static_cast<float>(1.0 / fps);
    engine.step(dt);
    // A level that names no budget of its own is held to the default one.
    budget = player.figures().budget >= 0 ? player.figures().budget : BotBudget::kDefaultSeconds;
    Outcome o;
    // A second past the budget, so a win right at its end is still seen.
    const auto frames = static_cast<std::int64_t>((budget + 1.0) * fps);
    for (std::int64_t i = 0; i < frames; ++i) {
        engine.step(dt);
        if (player.figures().won || player.figures().lost) break;
    }
    o.figures = player.figures();
    o.gameTime = engine.clock().timePrecise();
    o.playerHealth = LevelLogic::playerHealth;
    o.terrorists = LevelLogic::enemyTerroristInScene;
    o.vehicles = LevelLogic::enemyVehicleInScene;
    o.towers = LevelLogic::towerTerroristInScene;
    return o;
}

class BotPlays : public ::testing::TestWithParam<std::string> {};

TEST_P(BotPlays, WinsTheLevelWithinItsBudget) {
    const std::string level = GetParam();
    if (!std::filesystem::exists(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "scenes" / (level + ".json")))
        GTEST_SKIP() << level << " is not built yet";
    float budget = -1;
    const Outcome o = playLevel(level, 60, budget);
    const std::string left = fmt::format("{}: Terrorist {}, Vehicle {}, TowerTerrorist {} left, player health {:.1f}, {:.1f} s of {} s, {} shots",
                                         level, o.terrorists, o.vehicles, o.towers, o.playerHealth, o.gameTime, budget,
                                         o.figures.shotsFired);
    EXPECT_FALSE(o.figures.lost) << "lost " << left;
    ASSERT_TRUE(o.figures.won) << "not won " << left;
    EXPECT_LE(o.figures.timeToWin, budget) << "won too late " << left;
    EXPECT_GT(o.figures.shotsFired, 0) << left;
    // The figures for the record.
    RecordProperty("timeToWin", fmt::format("{:.2f}", o.figures.timeToWin));
    RecordProperty("shotsFired", o.figures.shotsFired);
    std::printf("%s won in %.2f s of game time (budget %.0f s), %d shots, health %.1f\n", level.c_str(), o.figures.timeToWin,
                budget, o.figures.shotsFired, o.playerHealth);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotPlays, ::testing::ValuesIn(levelSlots()),
                         [](const ::testing::TestParamInfo<std::string>& slot) {
                             std::string n = slot.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

// The look closes on a target off to the side without ever swinging past it, at any frame
// rate, through the scope's slower look as well (it scopes in on the way).
class BotTurns : public ::testing::TestWithParam<double> {};

TEST_P(BotTurns, OntoATargetWithoutOvershoot) {
    const double fps = GetParam();
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    LevelLogic::intance.reset();
    rl::Random::seed(1);
    rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
    bot::Bot player(engine);
    engine.addSystem(player);
    engine.loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "bot" / "turn.json");
    const float dt = static_cast<float>(1.0 / fps);
    engine.step(dt);
    rl::SceneObject* post = engine.scene().find("Post");
    rl::SceneObject* body = engine.scene().findWithTag(tags::Player);
    ASSERT_TRUE(post && body);
    rl::SceneObject* camera = body->getComponent<playercontroller>()->mycamera.get();
    auto yawError = [&] {
        const rl::Vec3 d = post->position() - camera->position();
        const rl::Vec3 f = camera->forward();
        float e = glm::degrees(std::atan2(d.x, d.z) - std::atan2(f.x, f.z));
        while (e > 180) e -= 360;
        while (e < -180) e += 360;
        return e;
    };
    const float first = yawError();
    ASSERT_GT(std::abs(first), 30.0f) << "the target should start well off to the side";
    float last = first;
    bool scoped = false;
    for (int i = 0; i < static_cast<int>(3 * fps); ++i) {
        engine.step(dt);
        const float e = yawError();
        scoped = scoped || PlayerValues::aimed;
        EXPECT_GE(e * first, -0.05f * std::abs(first)) << "swung past the target at frame " << i << " (" << fps << " fps)";
        EXPECT_LE(std::abs(e), std::abs(last) + 0.05f) << "turned away at frame " << i << " (" << fps << " fps)";
        last = e;
    }
    EXPECT_LT(std::abs(last), 0.5f) << fps << " fps";
    EXPECT_TRUE(scoped) << "a target at 36 m is taken through the scope";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BotTurns, ::testing::Values(30.0, 60.0, 120.0));

}  // namespace

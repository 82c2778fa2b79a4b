// Every scene the build order ships runs a minute of game time headless without one error line:
// left alone, and each level also played by the bot and with every soldier alerted at once
// (the first hit of a run does that, and sends even the static soldiers into the alerted patrol
// that a bot's quick win may never reach). The list is read from content/build.json, so a new
// scene is covered as soon as it is listed; each case is its own test, so ctest runs them side
// by side.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/bot/bot.h"
#include "game/core/names.h"
#include "game/core/player_values.h"
#include "game/core/tags.h"
#include "game/enemies/PatrolBehaviors.h"
#include "game/level/LevelLogic.h"
#include "kits/advertising/advertising.h"

namespace {

enum class Play { Idle, Bot, Alerted };

struct SceneRun {
    std::string scene;
    Play play;
};

const char* playName(Play play) {
    switch (play) {
        case Play::Idle: return "Idle";
        case Play::Bot: return "Bot";
        case Play::Alerted: return "Alerted";
    }
    return "?";
}

void PrintTo(const SceneRun& run, std::ostream* os) { *os << run.scene << " " << playName(run.play); }

bool isLevel(const std::string& name) { return name.rfind("Level", 0) == 0 && name.find('.') != std::string::npos; }

std::vector<SceneRun> shippedRuns() {
    std::vector<SceneRun> runs;
    std::ifstream in(std::filesystem::path(RIDGELINE_CONTENT_DIR) / "build.json");
    const nlohmann::json order = nlohmann::json::parse(in, nullptr, false);
    if (order.is_discarded() || !order.is_object() || !order.contains("scenes")) return runs;
    for (const auto& entry : order["scenes"]) {
        if (!entry.is_string()) continue;
        const std::string name = entry.get<std::string>();
        runs.push_back({name, Play::Idle});
        if (isLevel(name)) {
            runs.push_back({name, Play::Bot});
            runs.push_back({name, Play::Alerted});
        }
    }
    return runs;
}

// Every soldier the alert sends out has somewhere to go once the chase hands over: points of
// his alerted patrol, each on walkable ground (within a metre across, half a metre up or down).
void expectPatrolPointsOnTheMesh(rl::Engine& engine, const std::string& scene) {
    const rl::Navigation* nav = rl::Navigation::current();
    ASSERT_NE(nav, nullptr);
    for (rl::SceneObject* soldier : engine.scene().findAllWithTag(tags::Terrorist)) {
        const auto* patrol = soldier->getComponent<PatrolActionBehavior>();
        if (!patrol) continue;
        EXPECT_FALSE(patrol->patrolPoints.empty()) << scene << ": " << soldier->name() << " has no patrol points";
        for (const rl::ObjectRef& point : patrol->patrolPoints) {
            if (!point) {
                ADD_FAILURE() << scene << ": " << soldier->name() << " has an unset patrol point";
                continue;
            }
            rl::Vec3 on;
            const rl::Vec3 at = point->position();
            EXPECT_TRUE(nav->nearestPoint(at, &on, 1.0f) && std::abs(on.y - at.y) <= 0.5f)
                << scene << ": " << soldier->name() << "'s patrol point " << point->name() << " is off the mesh";
        }
    }
}

class ShippedScene : public ::testing::TestWithParam<SceneRun> {};

TEST_P(ShippedScene, RunsAMinuteWithoutAnErrorLine) {
    const SceneRun& run = GetParam();
    LevelLogic::resetForNewRun();
    PlayerValues::resetForNewRun();
    LevelLogic::intance.reset();
    ads::Advertising::instance().reset();
    rl::Random::seed(1);
    rl::LogCapture log(rl::LogLevel::Error);
    {
        rl::Engine engine(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        ads::Advertising::instance().configureFromFolder(engine.content().dir());
        std::optional<bot::Bot> player;
        if (run.play == Play::Bot) {
            player.emplace(engine);
            engine.addSystem(*player);
        }
        ASSERT_NO_THROW(engine.loadScene(run.scene));
        constexpr int kFrames = 60 * 60;
        for (int i = 0; i < kFrames && !engine.quitRequested(); ++i) {
            engine.step(1.0f / 60);
            if (run.play == Play::Alerted && i == 0) {
                // What the run's first bullet does to the level, with an amount that hurts nobody.
                rl::SceneObject* soldier = engine.scene().findWithTag(tags::Terrorist);
                ASSERT_NE(soldier, nullptr) << run.scene << " has no soldier to alert";
                soldier->sendMessage(messages::BulletHit, 0);
                ASSERT_TRUE(LevelLogic::enemyActive);
                expectPatrolPointsOnTheMesh(engine, run.scene);
            }
        }
    }
    ads::Advertising::instance().reset();
    for (const rl::LogLine& line : log.lines()) ADD_FAILURE() << run.scene << ": " << line.text;
}

std::string caseName(const ::testing::TestParamInfo<SceneRun>& info) {
    std::string n = info.param.scene;
    for (char& c : n)
        if (c == '.') c = '_';
    return n + "_" + playName(info.param.play);
}

INSTANTIATE_TEST_SUITE_P(BuildOrder, ShippedScene, ::testing::ValuesIn(shippedRuns()), caseName);

}  // namespace

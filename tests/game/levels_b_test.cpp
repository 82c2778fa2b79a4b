// Level1.6 to Level1.9 as their scripts lay them out: each registers the enemies it means to,
// every soldier on the ground can be walked to from the player's start (a bot plays through the
// player's inputs), and half a minute of play writes no warning or error.
#include <string>

#include "engine/base/log.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "level_fixture.h"

namespace {

struct LevelCase {
    const char* scene;
    int soldiers;  // "Terrorist": on the ground, each on the navigation mesh
    int vehicles;  // jeeps and tanks
    int towers;    // tower snipers
};

const LevelCase kLevels[] = {
    {"Level1.6", 5, 1, 2},
    {"Level1.7", 6, 0, 1},
    {"Level1.8", 5, 2, 0},
    {"Level1.9", 5, 2, 1},
};

class LevelsB : public LevelFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
    }
    rl::SceneObject* find(const std::string& name) { return engine().scene().find(name); }
};

std::string caseName(const ::testing::TestParamInfo<LevelCase>& info) {
    std::string s = info.param.scene;
    s.erase(s.find('.'), 1);
    return s;
}

TEST_P(LevelsB, CountsItsEnemiesAndRunsHalfAMinuteCleanly) {
    rl::LogCapture log(rl::LogLevel::Warn);
    engine().loadScene(GetParam().scene);
    frames(1);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, GetParam().soldiers);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, GetParam().vehicles);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, GetParam().towers);
    int underEnemies = 0;
    for (const rl::SceneObject* o : find("Enemies")->children())
        underEnemies += o->tag() == rl::Name("Terrorist") || o->tag() == rl::Name("Vehicle") ||
                        o->tag() == rl::Name("TowerTerrorist");
    EXPECT_EQ(underEnemies, GetParam().soldiers + GetParam().vehicles + GetParam().towers)
        << "every counted enemy stands under the enemies' root";
    seconds(30);
    for (const rl::LogLine& line : log.lines()) ADD_FAILURE() << line.text;
}

TEST_P(LevelsB, EverySoldierOnTheGroundCanBeWalkedTo) {
    engine().loadScene(GetParam().scene);
    frames(1);
    rl::Navigation* nav = rl::Navigation::current();
    ASSERT_NE(nav, nullptr);
    ASSERT_TRUE(nav->hasMesh());
    const rl::Vec3 start = find("Player")->position();
    int checked = 0;
    for (const rl::SceneObject* o : find("Enemies")->children()) {
        if (o->tag() != rl::Name("Terrorist")) continue;  // tower snipers walk their platform, vehicles drive
        rl::Vec3 onMesh;
        ASSERT_TRUE(nav->nearestPoint(o->position(), &onMesh, 0.6f)) << o->name() << " stands off the mesh";
        EXPECT_NEAR(onMesh.y, o->position().y, 0.5f) << o->name() << " stands above or below the mesh";
        EXPECT_TRUE(nav->connected(start, o->position())) << o->name() << " cannot be walked to from the start";
        ++checked;
    }
    EXPECT_EQ(checked, GetParam().soldiers);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsB, ::testing::ValuesIn(kLevels), caseName);

}  // namespace

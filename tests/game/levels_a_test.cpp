// Levels 1.2 to 1.5 as they are written by levels/: each counts the enemies it holds, every
// enemy can be walked to from the player's start, and half a minute of play logs no error. The
// hill camp's replacements stand on walkable ground too.
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "game/core/player_values.h"
#include "level_fixture.h"

namespace {

struct LevelCase {
    const char* scene;
    int soldiers, vehicles, towers;
};

const std::vector<LevelCase> kLevels = {
    {"Level1.2", 7, 0, 0},
    {"Level1.3", 5, 1, 1},
    {"Level1.4", 6, 0, 2},
    {"Level1.5", 5, 1, 1},
};

class LevelsA : public LevelFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
    }
    rl::SceneObject* player() { return engine().scene().findWithTag(rl::Name("Player")); }
    rl::Navigation& nav() { return *rl::Navigation::current(); }

    // Whether `at` stands on the mesh (within half a metre) and a path joins it to the start.
    ::testing::AssertionResult reachable(rl::Vec3 at, rl::Vec3 start, const std::string& who) {
        rl::Vec3 on;
        if (!nav().nearestPoint(at, &on, 1.0f) || std::abs(on.y - at.y) > 0.5f)
            return ::testing::AssertionFailure() << who << " stands off the navigation mesh at " << at.x << ", " << at.y
                                                 << ", " << at.z;
        if (!nav().connected(start, at)) return ::testing::AssertionFailure() << who << " cannot be walked to";
        return ::testing::AssertionSuccess();
    }
};

TEST_P(LevelsA, CountsItsEnemiesAndEveryOneCanBeWalkedTo) {
    const LevelCase& c = GetParam();
    engine().loadScene(c.scene);
    frames(2);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, c.soldiers);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, c.vehicles);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, c.towers);

    ASSERT_NE(player(), nullptr);
    ASSERT_TRUE(nav().hasMesh());
    const rl::Vec3 start = player()->position();
    rl::SceneObject* enemies = engine().scene().find("Enemies");
    ASSERT_NE(enemies, nullptr);
    EXPECT_EQ(static_cast<int>(enemies->children().size()), c.soldiers + c.vehicles + c.towers)
        << "every enemy the level counts stands under the enemies' root";
    for (rl::SceneObject* e : enemies->children()) {
        rl::Vec3 at = e->position();
        // A lookout walks his platform; the way to him is the foot of his tower.
        if (e->compareTag(rl::Name("TowerTerrorist"))) at.y -= 8.2f;
        // A jeep rides on its wheels; its ground is the terrain beneath.
        if (e->compareTag(rl::Name("Vehicle"))) at.y = 0;
        EXPECT_TRUE(reachable(at, start, e->name()));
    }
}

TEST_P(LevelsA, HalfAMinuteOfPlayLogsNoError) {
    rl::LogCapture log(rl::LogLevel::Warn);
    engine().loadScene(GetParam().scene);
    seconds(30);
    for (const rl::LogLine& line : log.lines()) EXPECT_NE(line.level, rl::LogLevel::Error) << line.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelsA, ::testing::ValuesIn(kLevels), [](const auto& info) {
    std::string name = info.param.scene;
    for (char& ch : name)
        if (ch == '.') ch = '_';
    return name;
});

// The hill camp sends a replacement for each of its six men to the foot of the hill: each one
// lands on ground the player can walk to, not inside the rise.
TEST_F(LevelsA, TheHillCampsReplacementsLandOnWalkableGround) {
    engine().loadScene("Level1.4");
    frames(2);
    const rl::Vec3 start = player()->position();
    for (const char* name : {"PatrolSoldier1", "PatrolSoldier2", "WanderSoldier1", "WanderSoldier2", "WanderSoldier3",
                             "WanderSoldier4"}) {
        rl::SceneObject* o = engine().scene().find(std::string("Enemies/") + name);
        ASSERT_NE(o, nullptr) << name;
        engine().scene().destroy(*o);
    }
    seconds(7.5f);
    int replacements = 0;
    engine().scene().forEachObject([&](rl::SceneObject& o) {
        if (o.activeInHierarchy() && o.name() == "CampSoldier(Clone)") {
            ++replacements;
            EXPECT_TRUE(reachable(o.position(), start, o.name()));
        }
    });
    EXPECT_EQ(replacements, 6);
}

}  // namespace

// The last three levels (the final battle, the harbour, the airfield): each loads from the
// game's content, counts the enemies it should, plays 30 s without an error line, and every
// soldier who walks stands on the navigation mesh, joined to where the player starts.
#include <cmath>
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
    int terrorists, vehicles, towers;  // counted at the start
};

// The final battle counts its three waves from the start, the two held in reserve too.
const LevelCase kLevels[] = {
    {"Level1.10", 10, 1, 1},
    {"Level1.11", 7, 1, 1},
    {"Level1.12", 8, 1, 1},
};

class LastLevels : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
    }

    // Every object under the enemies' root that walks on its own legs, waves switched off included.
    static void walkers(rl::SceneObject& o, std::vector<rl::SceneObject*>& out) {
        if (auto* agent = o.getComponent<rl::NavMeshAgent>(); agent && agent->enabled()) {
            out.push_back(&o);
            return;
        }
        for (rl::SceneObject* child : o.children()) walkers(*child, out);
    }
};

class EachLastLevel : public LastLevels, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(EachLastLevel, CountsItsEnemiesAndPlaysWithoutErrors) {
    const LevelCase& c = GetParam();
    rl::LogCapture log(rl::LogLevel::Error);
    engine().loadScene(c.scene);
    frames(2);  // the level's start steps have run
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, c.terrorists);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, c.vehicles);
    EXPECT_EQ(LevelLogic::towerTerroristInScene, c.towers);
    seconds(30);
    for (const rl::LogLine& line : log.lines()) ADD_FAILURE() << c.scene << ": " << line.text;
}

TEST_P(EachLastLevel, EverySoldierStandsOnTheMeshTheStartReaches) {
    const LevelCase& c = GetParam();
    engine().loadScene(c.scene);
    frames(1);
    rl::Navigation* nav = rl::Navigation::current();
    ASSERT_TRUE(nav && nav->hasMesh());
    rl::SceneObject* enemies = engine().scene().find("Enemies");
    ASSERT_NE(enemies, nullptr);
    std::vector<rl::SceneObject*> soldiers;
    walkers(*enemies, soldiers);
    EXPECT_GE(soldiers.size(), 3u);
    const rl::Vec3 start = engine().scene().findWithTag(rl::Name("Player"))->position();
    for (rl::SceneObject* s : soldiers) {
        const rl::Vec3 at = s->position();
        rl::Vec3 onMesh;
        ASSERT_TRUE(nav->nearestPoint(at, &onMesh, 0.5f)) << s->name() << " stands off the mesh";
        EXPECT_LT(std::fabs(onMesh.y - at.y), 0.4f) << s->name() << " floats or sinks";
        EXPECT_TRUE(nav->connected(start, at)) << s->name() << " cannot be reached from the start";
    }
}

// The display calls each wave when the one before is gone and counts what is left under it, so a
// wave holds enemies only (routes and stop triggers stand at the top of the scene); the waves it
// calls join the fight without an error.
TEST_F(LastLevels, TheFinalBattlesWavesHoldEnemiesOnlyAndComeOnWhenCalled) {
    rl::LogCapture log(rl::LogLevel::Error);
    engine().loadScene("Level1.10");
    frames(1);
    rl::SceneObject* enemies = engine().scene().find("Enemies");
    ASSERT_NE(enemies, nullptr);
    ASSERT_EQ(enemies->children().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        rl::SceneObject& wave = *enemies->children()[i];
        EXPECT_EQ(wave.name(), "Wave" + std::to_string(i + 1));
        EXPECT_EQ(wave.activeSelf(), i == 0) << "only the first wave fights from the start";
        EXPECT_GE(wave.children().size(), 3u);
        for (rl::SceneObject* e : wave.children()) {
            const std::string tag = e->tag().str();
            EXPECT_TRUE(tag == "Terrorist" || tag == "Vehicle" || tag == "TowerTerrorist") << e->name() << " in " << wave.name();
        }
    }
    enemies->children()[1]->setActive(true);
    seconds(5);
    enemies->children()[2]->setActive(true);
    seconds(10);
    for (const rl::LogLine& line : log.lines()) ADD_FAILURE() << line.text;
}

INSTANTIATE_TEST_SUITE_P(Levels, EachLastLevel, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& level) {
                             std::string name = level.param.scene;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

}  // namespace

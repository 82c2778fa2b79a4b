/*
 * Plays a level of six soldiers and a spawner in fixed frames and checks when, where and how often
 * a lost soldier is replaced. The table of slots holds what is expected of each; tests remove
 * soldiers by name, advance game time and look for active copies named after the lost soldier plus
 * "(Clone)". The seven-second delay is checked from both sides, with nothing after 6.9 s and one
 * copy after 7.1 s. LevelLogic and the random generator are shared by the whole process, so the
 * fixture resets both before it builds an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/content/scene_file.h"
#include "engine/engine.h"
#include "game/level/LevelLogic.h"
#include "game/vehicles/SoldierInstantiate.h"

namespace {

const std::filesystem::path kEnemyScenes = std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies";
constexpr float kFrame = 1.0f / 60;

// One slot of the spawner: who it watches, what it runs, where its replacements stand (the
// whole-number ranges as [first, second): the first bound in, the second out), and the height
// of its template in the test content.
struct SpawnSlot {
    const char* name;
    // Passed as text to the spawner's call(), so the spelling has to match the operation's name
    // letter for letter.
    const char* operation;
    int x0, x1, z0, z1;
    float height;
};
// The order matters: a row's index plus one is the slot number given to scheduled(). Each height
// differs from the others, so a copy made from another slot's template fails the height check.
const std::vector<SpawnSlot> kSpawnSlots = {
    {"PatrolSoldier1", "InstantiateFirstSolider", -77, -87, -118, -128, 2.5f},
    {"PatrolSoldier2", "InstantiateSecondSolider", -26, -36, -81, -91, 3.0f},
    {"WanderSoldier1", "InstantiateThirdSolider", -93, -103, -114, -124, 3.5f},
    {"WanderSoldier2", "InstantiateForthSolider", -113, -133, -70, -80, 4.0f},
    {"WanderSoldier3", "InstantiateFifthSolider", -26, -36, -120, -130, 4.5f},
    {"WanderSoldier4", "InstantiateSixthSolider", -69, -83, -90, -110, 5.0f},
};

// Whether `v` is a whole number drawn from [first, second) running downwards.
bool inDownwardRange(float v, int first, int second) {
    // With -77 and -87, the values -77 to -86 pass; -87 fails the strict comparison and -77.5
    // fails the floor test.
    return v == std::floor(v) && v <= static_cast<float>(first) && v > static_cast<float>(second);
}

// The level of the six soldiers, each placed from its template, and the spawner.
class SpawnerTest : public ::testing::Test {
protected:
    // The static level state and the seed are set before the engine exists, so loading and the
    // first frames start the same way in each test, whatever ran earlier.
    void SetUp() override {
        LevelLogic::resetForNewRun();
        LevelLogic::intance.reset();
        rl::Random::seed(11);
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = kEnemyScenes / "content"});
        engine_->loadSceneFile(kEnemyScenes / "spawner_level.json");
    }
    void TearDown() override { engine_.reset(); }

    rl::Scene& scene() { return engine_->scene(); }
    SoldierInstantiate& spawner() { return *scene().find("Spawner")->getComponent<SoldierInstantiate>(); }
    void seconds(float s) {
        // The added half rounds to the nearest frame, since the cast alone cuts off and a product
        // just under a whole number would lose one. 6.9 s gives 414 frames and 0.2 s gives 12.
        const int n = static_cast<int>(s * 60 + 0.5f);
        for (int k = 0; k < n; ++k) engine_->step(kFrame);
    }
    void kill(const std::string& name) {
        rl::SceneObject* o = scene().find(name);
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(o, nullptr) << name;
        scene().destroy(*o);
    }
    // Active objects of that name.
    std::vector<rl::SceneObject*> named(const std::string& name) {
        std::vector<rl::SceneObject*> out;
        scene().forEachObject([&](rl::SceneObject& o) {
            // An object already destroyed but not yet taken out of the scene is left out, so
            // counts are right straight after kill().
            if (o.activeInHierarchy() && o.name() == name && !o.pendingRemoval()) out.push_back(&o);
        });
        return out;
    }
    void expectInItsRectangle(const rl::SceneObject& o, const SpawnSlot& s) {
        const rl::Vec3 p = o.position();
        EXPECT_TRUE(inDownwardRange(p.x, s.x0, s.x1)) << o.name() << " x " << p.x;
        EXPECT_TRUE(inDownwardRange(p.z, s.z0, s.z1)) << o.name() << " z " << p.z;
        EXPECT_FLOAT_EQ(p.y, s.height) << o.name();  // the template's height, whatever the ground
        EXPECT_TRUE(rl::sameRotation(o.rotation(), rl::kIdentity));
    }
    rl::Engine& engine() { return *engine_; }

private:
    std::unique_ptr<rl::Engine> engine_;
};

TEST_F(SpawnerTest, EachSlotsLostSoldierIsReplacedSevenSecondsLaterInItsRectangle) {
    for (const SpawnSlot& s : kSpawnSlots) {
        SCOPED_TRACE(s.name);
        // The framework still runs its own TearDown after the last slot, which is harmless because
        // it only resets the pointer.
        TearDown();  // a fresh level for each slot
        SetUp();
        seconds(1);
        kill(s.name);
        seconds(6.9f);
        EXPECT_TRUE(named(std::string(s.name) + "(Clone)").empty());
        seconds(0.2f);
        const auto clones = named(std::string(s.name) + "(Clone)");
        ASSERT_EQ(clones.size(), 1u);
        expectInItsRectangle(*clones[0], s);
        // Nobody else was touched.
        for (const SpawnSlot& other : kSpawnSlots) {
            // Both loops refer to the same table's elements, so comparing addresses is enough to
            // tell the slot itself.
            if (&other == &s) continue;
            EXPECT_EQ(named(other.name).size(), 1u) << other.name;
            EXPECT_TRUE(named(std::string(other.name) + "(Clone)").empty()) << other.name;
        }
    }
}

TEST_F(SpawnerTest, AReplacementsLossBringsTheNextOneAfterAFurtherSevenSeconds) {
    kill("PatrolSoldier1");
    seconds(7.1f);
    ASSERT_EQ(named("PatrolSoldier1(Clone)").size(), 1u);
    seconds(3);
    EXPECT_EQ(named("PatrolSoldier1(Clone)").size(), 1u);  // present: nothing more is scheduled
    EXPECT_FALSE(spawner().scheduled(1));
    kill("PatrolSoldier1(Clone)");
    seconds(6.9f);
    EXPECT_TRUE(named("PatrolSoldier1(Clone)").empty());
    seconds(0.2f);
    EXPECT_EQ(named("PatrolSoldier1(Clone)").size(), 1u);
}

TEST_F(SpawnerTest, SoldiersLostTogetherAreReplacedTogetherAndIndependently) {
    kill("PatrolSoldier2");
    kill("WanderSoldier3");
    seconds(7.1f);
    EXPECT_EQ(named("PatrolSoldier2(Clone)").size(), 1u);
    EXPECT_EQ(named("WanderSoldier3(Clone)").size(), 1u);
    kill("WanderSoldier3(Clone)");
    seconds(7.1f);
    EXPECT_EQ(named("PatrolSoldier2(Clone)").size(), 1u);  // still the first one
    EXPECT_EQ(named("WanderSoldier3(Clone)").size(), 1u);
}

TEST_F(SpawnerTest, AnEmptyLevelIsFilledSevenSecondsAfterItStartsAndThenKeptAtSix) {
    for (const SpawnSlot& s : kSpawnSlots) kill(s.name);
    seconds(6.9f);
    // The pointer difference is the row's index, 0 to 5, and scheduled() counts from 1.
    for (const SpawnSlot& s : kSpawnSlots) EXPECT_TRUE(spawner().scheduled(static_cast<int>(&s - kSpawnSlots.data()) + 1));
    seconds(0.2f);
    for (const SpawnSlot& s : kSpawnSlots) {
        const auto clones = named(std::string(s.name) + "(Clone)");
        ASSERT_EQ(clones.size(), 1u) << s.name;
        expectInItsRectangle(*clones[0], s);
    }
    // Nearly three more delays, long enough for a slot that kept scheduling while filled to show a
    // second copy.
    seconds(20);
    for (const SpawnSlot& s : kSpawnSlots) EXPECT_EQ(named(std::string(s.name) + "(Clone)").size(), 1u) << s.name;
}

TEST_F(SpawnerTest, AnInactiveSoldierCountsAsGone) {
    scene().find("WanderSoldier2")->setActive(false);
    seconds(7.1f);
    EXPECT_EQ(named("WanderSoldier2(Clone)").size(), 1u);
}

TEST_F(SpawnerTest, SpawnSpotsAreWholeNumbersFromTheFirstBoundUpToButNotTheSecond) {
    // Run by name, as the delayed call does, many times over.
    for (const SpawnSlot& s : kSpawnSlots) {
        SCOPED_TRACE(s.name);
        std::set<int> xs, zs;
        // The widest range has 20 numbers, so 300 draws leave very little chance of missing one,
        // and the fixed seed makes the outcome repeat.
        for (int k = 0; k < 300; ++k) {
            ASSERT_TRUE(spawner().call(rl::Name(s.operation)));
            // No frame runs inside this loop, so copies pile up; taking the last as the newest
            // relies on the scene visiting objects in creation order.
            const auto clones = named(std::string(s.name) + "(Clone)");
            const rl::Vec3 p = clones.back()->position();
            xs.insert(static_cast<int>(p.x));
            zs.insert(static_cast<int>(p.z));
            EXPECT_TRUE(inDownwardRange(p.x, s.x0, s.x1)) << p.x;
            EXPECT_TRUE(inDownwardRange(p.z, s.z0, s.z1)) << p.z;
        }
        // Every whole number of the range turns up; the second bound never does.
        EXPECT_EQ(xs.size(), static_cast<std::size_t>(s.x0 - s.x1));
        // The bounds run downwards, so first minus second is the count: -118 - (-128) = 10.
        EXPECT_EQ(zs.size(), static_cast<std::size_t>(s.z0 - s.z1));
        EXPECT_TRUE(xs.count(s.x0) && zs.count(s.z0));
        EXPECT_FALSE(xs.count(s.x1) || zs.count(s.z1));
        // The list is complete before the first destroy, so the scene isn't changed while being
        // walked.
        for (rl::SceneObject* o : named(std::string(s.name) + "(Clone)")) scene().destroy(*o);
        engine().step(kFrame);
    }
}

TEST_F(SpawnerTest, AReplacementFromATemplateOfAnotherNameStillFillsTheSlot) {
    // A template named "Grunt" makes "Grunt(Clone)" copies, which the slot's names miss; its
    // copy still counts as the slot's soldier.
    spawner().solider1 = engine().content().prefab("Grunt");
    kill("PatrolSoldier1");
    seconds(7.1f);
    ASSERT_EQ(named("Grunt(Clone)").size(), 1u);
    // Three further delays: a slot that looked only for its names would have added more copies by
    // now.
    seconds(21);
    EXPECT_EQ(named("Grunt(Clone)").size(), 1u);
    kill("Grunt(Clone)");
    seconds(7.1f);
    EXPECT_EQ(named("Grunt(Clone)").size(), 1u);
}

TEST_F(SpawnerTest, ASlotWithoutATemplateStaysEmptyAndSaysSoOnce) {
    spawner().solider5 = nullptr;
    kill("WanderSoldier3");
    kill("WanderSoldier4");
    rl::LogCapture log(rl::LogLevel::Error);
    seconds(30);
    // The capture takes errors from the whole game, so this also requires that nothing else logs
    // one during the 30 s, which span four delays.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("solider5"));
    EXPECT_TRUE(named("WanderSoldier3(Clone)").empty());
    EXPECT_EQ(named("WanderSoldier4(Clone)").size(), 1u);  // its neighbour goes on as ever
}

}  // namespace

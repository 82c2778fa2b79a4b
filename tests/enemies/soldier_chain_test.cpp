#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "game/enemies/FollowBehavior.h"
#include "game/enemies/PatrolBehaviors.h"
#include "game/enemies/WanderBehavior.h"
#include "game/level_fixture.h"
#include "game/player/playercontroller.h"

// A yard with a wall across it: the player starts behind the wall (hidden from the soldiers)
// and is moved into view where a test needs it.
class SoldierChain : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "enemies" / "yard.json");
    }
    rl::SceneObject& obj(const char* path) {
        rl::SceneObject* o = engine().scene().find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    rl::SceneObject& player() { return obj("PlayerRig/Player"); }
    float hitPoints() { return player().getComponent<playercontroller>()->hitPoints(); }
    template <class T> T& on(const char* soldierName) { return *obj(soldierName).getComponent<T>(); }
};

TEST_F(SoldierChain, ACalmPatrolWalksItsPointsInOrderAndStandsAtEach) {
    auto& patrol = on<PatrolBehavior>("PatrolSoldier1");
    std::vector<int> visited;
    for (int i = 0; i < 60 * 40 && visited.size() < 4; ++i) {
        frames(1);
        if (patrol.state() == PatrolActionBehaviorState::WaitingForNextMove &&
            (visited.empty() || visited.back() != patrol.pointIndex()))
            visited.push_back(patrol.pointIndex());
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_FALSE(on<FollowBehavior>("PatrolSoldier1").enabled());  // never saw the player
    EXPECT_EQ(hitPoints(), 100);
}

TEST_F(SoldierChain, SeeingThePlayerChasesStopsFiresAndHandsOverToTheAlertedPatrol) {
    player().setPosition({10, 0, 14});  // in front of the wall
    frames(2);
    auto& follow = on<FollowBehavior>("PatrolSoldier1");
    EXPECT_TRUE(follow.enabled());
    EXPECT_FALSE(on<PatrolBehavior>("PatrolSoldier1").enabled());
    EXPECT_FALSE(on<WanderBehavior>("WanderSoldier1").enabled());  // it saw the player too

    // The chase ends within the approach distance, then 1.5 s of fire before the hand-over.
    int pausedAt = -1;
    for (int i = 0; i < 60 * 20 && pausedAt < 0; ++i) {
        frames(1);
        if (follow.state() == FollowBehaviorState::Pausing) pausedAt = i;
    }
    ASSERT_GE(pausedAt, 0);
    EXPECT_LE(rl::distance(obj("PatrolSoldier1").position(), player().position()), follow.followApproachDistance + 0.5f);
    seconds(1.4f);
    EXPECT_TRUE(follow.enabled());
    seconds(0.2f);
    EXPECT_FALSE(follow.enabled());
    EXPECT_TRUE(on<PatrolActionBehavior>("PatrolSoldier1").enabled());
}

TEST_F(SoldierChain, AlertedSoldiersDamageThePlayerOnlyWithAClearLine) {
    // Alerted at once, with the player hidden behind the wall: no damage.
    for (const char* s : {"PatrolSoldier1", "WanderSoldier1"}) {
        on<PatrolBehavior>("PatrolSoldier1").setEnabled(false);
        on<WanderBehavior>("WanderSoldier1").setEnabled(false);
        on<PatrolActionBehavior>(s).setEnabled(true);
    }
    seconds(12);
    EXPECT_EQ(hitPoints(), 100);

    // In view: every frame at a stop with a clear line costs `damage`. (Off the axis the patrol
    // walks along: sight lines run at foot level, and one that meets the player's capsule
    // exactly at its lowest point may graze past it.)
    player().setPosition({22, 0, 14});
    seconds(12);
    EXPECT_LT(hitPoints(), 100);
}

TEST_F(SoldierChain, EnoughFireLosesTheLevel) {
    player().setPosition({10, 0, 14});
    seconds(30);
    EXPECT_LE(LevelLogic::playerHealth, 0);
    EXPECT_TRUE(hub().gameOver);
}

TEST_F(SoldierChain, ThePauseFreezesTheAlertedStagesButNotTheCalmOnes) {
    on<PatrolBehavior>("PatrolSoldier1").setEnabled(false);
    on<PatrolActionBehavior>("PatrolSoldier1").setEnabled(true);
    seconds(1);
    LevelLogic::gamePaused = true;
    const rl::Vec3 held = obj("PatrolSoldier1").position();
    const rl::Vec3 wanderer = obj("WanderSoldier1").position();
    seconds(3);
    EXPECT_LT(rl::distance(obj("PatrolSoldier1").position(), held), 0.2f);
    EXPECT_GT(rl::distance(obj("WanderSoldier1").position(), wanderer), 0.5f);  // wanders on
}

TEST_F(SoldierChain, AWanderingSoldierStaysWithinItsRadiusOfWhereItStarted) {
    auto& wander = on<WanderBehavior>("WanderSoldier1");
    frames(1);
    const rl::Vec3 home = wander.home();
    float farthest = 0;
    for (int i = 0; i < 60 * 30; ++i) {
        frames(1);
        const rl::Vec3 d = wander.destination() - home;
        farthest = std::max(farthest, std::hypot(d.x, d.z));
    }
    EXPECT_LE(farthest, wander.wanderRadius + 1e-3f);
    EXPECT_GT(farthest, 0.5f);
}

TEST_F(SoldierChain, WithoutAPlayerTheCalmSoldiersStandAndTheGameGoesOn) {
    rl::LogCapture log(rl::LogLevel::Error);
    player().setActive(false);
    frames(1);  // the agent settles onto the mesh
    const rl::Vec3 start = obj("PatrolSoldier1").position();
    seconds(3);
    EXPECT_LT(rl::distance(obj("PatrolSoldier1").position(), start), 0.2f);
    EXPECT_FALSE(log.lines().empty());
}

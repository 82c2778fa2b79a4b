// The edges of a level: the walls of a PlayArea hold the player in, and below its kill height
// the player loses the level and a falling body is removed. The course (tests/scenes/player/
// edge.json) is a 40 x 40 floor with the play area's 30 x 30 box on it and a crate dropped
// beyond the floor's edge.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "game/core/input_names.h"
#include "game/level/PlayArea.h"
#include "game/player/playercontroller.h"
#include "level_fixture.h"

namespace {

class PlayAreaTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "player" / "edge.json");
        player_ = engine().scene().find("Player");
        ASSERT_NE(player_, nullptr);
    }
    rl::SceneObject& player() { return *player_; }
    playercontroller& body() { return *player_->getComponent<playercontroller>(); }

private:
    rl::SceneObject* player_ = nullptr;
};

TEST_F(PlayAreaTest, APlayerRunningForTheEdgeIsStoppedByTheWallInEveryDirection) {
    struct Case {
        float horizontal, vertical;
    };
    // Forward, back, left, right and a corner; the floor's edge is 20 away, the walls 15.
    const Case cases[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << ", " << c.vertical);
        TearDown();
        SetUp();
        engine().input().setAxis(inputs::Horizontal, c.horizontal);
        engine().input().setAxis(inputs::Vertical, c.vertical);
        seconds(10);  // 40 m of walking: far past the floor's edge, were there no wall
        const rl::Vec3 at = player().position();
        EXPECT_LT(std::fabs(at.x), 15.0f);
        EXPECT_LT(std::fabs(at.z), 15.0f);
        EXPECT_NEAR(at.y, 0, 0.2);
        EXPECT_GT(std::max(std::fabs(at.x), std::fabs(at.z)), 14.0f) << "walked up to the wall";
        EXPECT_FALSE(hub().gameOver);
    }
}

TEST_F(PlayAreaTest, BulletsAndSightLinesFlyThroughTheWalls) {
    frames(1);
    EXPECT_FALSE(rl::Physics::raycast({0, 1, 0}, rl::kForward, nullptr, 30));
    EXPECT_FALSE(rl::Physics::linecast({0, 1, 0}, {25, 1, 0}));
}

TEST_F(PlayAreaTest, APlayerBelowTheKillHeightLosesTheLevelAsByDamage) {
    frames(2);
    player().setPosition({30, -12, 0});  // off the floor, under the kill height
    frames(2);
    EXPECT_LE(body().hitPoints(), 0);
    EXPECT_LE(LevelLogic::playerHealth, 0);
    EXPECT_TRUE(body().isDead());
    EXPECT_TRUE(hub().gameOver);
    EXPECT_TRUE(shown("Interface/GameOverUI"));
}

TEST_F(PlayAreaTest, AbovetheKillHeightAFallingPlayerStillPlays) {
    frames(2);
    player().setPosition({30, -8, 0});  // falling, but not yet under -10
    frames(1);
    EXPECT_FLOAT_EQ(body().hitPoints(), 100);
    EXPECT_FALSE(hub().gameOver);
}

TEST_F(PlayAreaTest, ABodyThatFallsOffTheWorldIsRemovedAndOneOnTheFloorStays) {
    ASSERT_NE(engine().scene().find("Crate"), nullptr);
    seconds(1);
    EXPECT_NE(engine().scene().find("Crate"), nullptr) << "still above the kill height";
    seconds(3);  // falls 3 m, then past -10 well within the time
    EXPECT_EQ(engine().scene().find("Crate"), nullptr);
    EXPECT_NE(engine().scene().find("PlayArea"), nullptr);
    EXPECT_NE(engine().scene().find("Ground"), nullptr);
}

}  // namespace

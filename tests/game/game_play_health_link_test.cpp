// The link between the later levels' display and the player's own health, on the player's
// course (tests/scenes/player/course.json).
#include "game/level/GamePlayGUI.h"
#include "player_fixture.h"

namespace {

class HealthLinkTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        GamePlayGUI::_PLAYERHEALTH = 100;
        player().addComponent<GamePlayHealthLink>();
        settle();
    }
    void TearDown() override {
        GamePlayGUI::_PLAYERHEALTH = 100;
        PlayerFixture::TearDown();
    }
};

TEST_F(HealthLinkTest, ADisplaysRefillHealsThePlayersController) {
    body().Damage(63);
    frames(1);
    EXPECT_EQ(GamePlayGUI::_PLAYERHEALTH, 40);  // 37 rounded up to a step
    GamePlayGUI::_PLAYERHEALTH = 100;           // what a refill does
    frames(1);
    EXPECT_EQ(body().hitPoints(), 100);
    EXPECT_EQ(LevelLogic::playerHealth, 100);
    // Hurt again, the display follows the player down.
    body().Damage(10);
    frames(1);
    EXPECT_EQ(GamePlayGUI::_PLAYERHEALTH, 90);
}

TEST_F(HealthLinkTest, TheDeadAreNotRefilled) {
    body().Damage(150);
    frames(1);
    EXPECT_EQ(GamePlayGUI::_PLAYERHEALTH, 0);
    GamePlayGUI::_PLAYERHEALTH = 100;
    frames(1);
    EXPECT_TRUE(body().isDead());
    EXPECT_LE(LevelLogic::playerHealth, 0);
    EXPECT_EQ(GamePlayGUI::_PLAYERHEALTH, 0);
}

}  // namespace

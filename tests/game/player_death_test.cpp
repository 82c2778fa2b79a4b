// After death the player lets go of the controls and his view falls to the ground; while he
// lives, a stream of hits lets each hurt sound play to its end.
#include <gtest/gtest.h>

#include "game/core/input_names.h"
#include "player_fixture.h"

namespace {

using PlayerDeath = PlayerFixture;

rl::SceneObject& cameraOf(rl::SceneObject& player) { return *player.findChild("Camera"); }

TEST_F(PlayerDeath, ADeadPlayerNeitherWalksNorTurnsNorLooks) {
    settle();
    player().sendMessage("Damage", 100.0f);
    ASSERT_TRUE(body().isDead());
    const rl::Vec3 at = player().position();
    const float yaw = player().eulerAngles().y;
    input().setAxis(inputs::Vertical, 1);
    input().setAxis(inputs::Horizontal, 1);
    input().setAxis(inputs::MouseX, 5);
    input().setAxis(inputs::MouseY, 5);
    input().setButton(inputs::Jump, true);
    seconds(2);
    EXPECT_NEAR(glm::length(player().position() - at), 0, 1e-4);
    EXPECT_NEAR(player().eulerAngles().y, yaw, 1e-3);
    EXPECT_FALSE(steps().isPlaying()) << "no footsteps either";
}

TEST_F(PlayerDeath, TheViewFallsToLyingHeightOnItsSide) {
    settle();
    rl::SceneObject& view = cameraOf(player());
    player().sendMessage("Damage", 150.0f);
    seconds(0.1f);
    EXPECT_GT(view.localPosition().y, 0.5f) << "a fall, not a jump cut";
    seconds(2);
    EXPECT_NEAR(view.localPosition().y, 0.3f, 0.01f);
    // Over on its side: the view's up leans far from the world's.
    EXPECT_LT(glm::dot(view.up(), rl::kUp), 0.5f);
    // And it stays there, whatever the mouse does.
    input().setAxis(inputs::MouseY, 5);
    const rl::Quat lying = view.localRotation();
    seconds(1);
    EXPECT_NEAR(glm::dot(view.localRotation(), lying), 1, 1e-5);
}

TEST_F(PlayerDeath, TheHealthLabelStopsAtZeroUnderHitsAfterDeath) {
    settle();
    player().sendMessage("Damage", 100.0f);
    player().sendMessage("Damage", 40.0f);
    frames(2);
    EXPECT_LT(body().hitPoints(), 0);
    EXPECT_EQ(engine().scene().find("HUD/Health")->getComponent<rl::Text>()->text, "0");
}

TEST_F(PlayerDeath, UnderAHitEveryFrameEachHurtSoundPlaysToItsEnd) {
    settle();
    float last = 0, lastLength = 0;
    int ended = 0;
    const float dt = 1.0f / 60;
    for (int i = 0; i < 240; ++i) {  // 4 s; a tenth of a point a hit keeps him alive
        player().sendMessage("Damage", 0.1f);
        frames(1);
        const float t = voice().time();
        if (t < last) {
            // Stopped or started again: only once the sound before had been heard out.
            EXPECT_GE(last, lastLength - 1.5f * dt) << "cut off at frame " << i;
            ++ended;
        }
        last = t;
        lastLength = voice().clip ? voice().clip->length : 0;
    }
    EXPECT_GE(ended, 3) << "a sound at a time, one after another";
    EXPECT_GT(body().hitPoints(), 0);
}

}  // namespace

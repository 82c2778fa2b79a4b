#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "game/core/input_names.h"
#include "player_fixture.h"

using PlayerTest = PlayerFixture;
using inputs::Crouch;
using inputs::Fire2;
using inputs::Horizontal;
using inputs::Jump;
using inputs::Vertical;

TEST_F(PlayerTest, WalksFourUnitsASecondTowardsTheCamerasHeading) {
    settle();
    const rl::Vec3 from = player().position();
    input().setAxis(Vertical, 1);
    seconds(2);
    const rl::Vec3 moved = player().position() - from;
    EXPECT_NEAR(moved.z, 8, 0.3);
    EXPECT_NEAR(moved.x, 0, 0.05);
    EXPECT_TRUE(capsule().isGrounded());
    EXPECT_TRUE(steps().isPlaying());  // the walking loop
}

TEST_F(PlayerTest, RunsAtEightOnlyWhileAlreadyMovingForward) {
    struct Case {
        const char* what;
        float h, v;
        bool crouch;
        float expectedSpeed;
    };
    // The run condition's other cases are in the movement step's table (player_move_test.cpp);
    // these prove the button, the crouch press and the body-frame velocity reach it.
    const Case cases[] = {{"forward", 0, 1, false, 8}, {"backwards", 0, -1, false, 4}, {"crouching", 0, 1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        place({0, 0, -10});
        settle();
        if (c.crouch) {
            input().setButton(Crouch, true);
            frames(1);
            input().setButton(Crouch, false);
        }
        input().setAxis(Horizontal, c.h);
        input().setAxis(Vertical, c.v);
        input().setButton(Fire2, true);
        seconds(1);  // up to speed
        const rl::Vec3 from = player().position();
        seconds(1);
        EXPECT_NEAR(glm::length(player().position() - from), c.expectedSpeed, 0.25);
        EXPECT_EQ(body().running, c.expectedSpeed == 8);
    }
}

TEST_F(PlayerTest, NoJumpInTheFirstMomentsAndTheNextJumpWaitsTheIntervalAfterLanding) {
    input().setButton(Jump, true);
    std::vector<float> takeOffs, landings;
    bool wasGrounded = false;
    for (int i = 0; i < 60 * 6; ++i) {
        frames(1);
        const bool grounded = capsule().isGrounded();
        if (wasGrounded && !grounded) takeOffs.push_back(engine().clock().time());
        if (!wasGrounded && grounded && i > 0) landings.push_back(engine().clock().time());
        wasGrounded = grounded;
    }
    ASSERT_GE(takeOffs.size(), 2u);
    // Not before 1.2 s; and the very first frame counts as airborne (the capsule has not
    // moved yet), which starts the interval from there.
    EXPECT_GT(takeOffs[0], 1.2f);
    EXPECT_LT(takeOffs[0], 1.6f);
    // The first landing recorded is the one after the first take-off.
    const float landed = *std::find_if(landings.begin(), landings.end(), [&](float t) { return t > takeOffs[0]; });
    EXPECT_NEAR(takeOffs[1] - landed, 1.5f, 2.0f / 60);
}

TEST_F(PlayerTest, AJumpPlaysTheJumpSoundFromBothSources) {
    settle();
    seconds(1.5f);
    input().setButton(Jump, true);
    frames(2);  // the press, then leaving the ground
    EXPECT_TRUE(steps().isPlaying());
    EXPECT_TRUE(voice().isPlaying());
}

TEST_F(PlayerTest, ALongFallHurtsByAirTimeFallDamageAndTwo) {
    // The threshold and the zero-damage cases are in the movement step's table.
    body().falldamage = 10;
    body().falltreshold = 2;
    // 62.5 units at gravity 20 take 2.5 s: 2.5 * 10 * 2 = 50.
    place({40, 62.5f, 0});
    seconds(3);
    EXPECT_TRUE(capsule().isGrounded());
    EXPECT_NEAR(body().hitPoints(), 50, 1.0);
    EXPECT_FLOAT_EQ(LevelLogic::playerHealth, body().hitPoints());
}

TEST_F(PlayerTest, AFatalFallLosesTheLevel) {
    body().falldamage = 40;
    place({40, 62.5f, 0});
    seconds(3);
    EXPECT_LE(LevelLogic::playerHealth, 0);
    EXPECT_TRUE(hub().gameOver);
    EXPECT_TRUE(shown("Interface/GameOverUI"));
    EXPECT_EQ(engine().scene().find("Gunspring"), nullptr);  // the gun rig goes away
}

TEST_F(PlayerTest, CrouchTogglesTheStanceInTheOpenButNotUnderALowRoof) {
    settle();
    auto press = [&] {
        input().setButton(Crouch, true);
        frames(1);
        input().setButton(Crouch, false);
        frames(1);
    };
    auto cameraHeight = [&] { return engine().scene().find("Player/Camera")->localPosition().y; };
    press();
    EXPECT_TRUE(body().isCrouching());
    EXPECT_FLOAT_EQ(capsule().height, 1);
    seconds(2);  // the camera eases down
    EXPECT_NEAR(cameraHeight(), body().cameralowposition, 0.01);
    press();
    EXPECT_FALSE(body().isCrouching());
    EXPECT_FLOAT_EQ(capsule().height, 2);
    seconds(2);
    EXPECT_NEAR(cameraHeight(), body().camerahighposition, 0.01);

    place({-10, 0, 0});  // the roof's underside is 2.1 above the feet
    settle();
    press();
    EXPECT_FALSE(body().isCrouching());
    EXPECT_FLOAT_EQ(capsule().height, 2);
}

TEST_F(PlayerTest, OnALadderTheStickClimbsAtClimbSpeedAndRestingHoldsThePlayer) {
    place({10, 1, 0.3f});  // inside the ladder's volume, off the ground
    seconds(1);
    EXPECT_TRUE(body().climbladder);
    EXPECT_GT(player().position().y, 0.8f);  // held, not falling
    EXPECT_NEAR(player().position().z, 0, 0.06);  // pulled onto the ladder's axis
    EXPECT_FALSE(player().getComponent<playerrotate>()->enabled());
    EXPECT_TRUE(player().getComponent<WeaponInventory>()->hideWeapons);

    const float y = player().position().y;
    input().setAxis(Vertical, 1);
    seconds(1);
    EXPECT_NEAR(player().position().y - y, 2, 0.15);
    input().setAxis(Vertical, -1);
    seconds(3);  // down until the feet touch the ground, where walking takes over
    EXPECT_TRUE(capsule().isGrounded());
    EXPECT_TRUE(player().getComponent<playerrotate>()->enabled());
}

TEST_F(PlayerTest, DamageLowersHealthShowsItAndFillsThePainOverlay) {
    struct Case {
        float health;
        const char* label;
    };
    const Case cases[] = {{100, "10"}, {95, "10"}, {85, "8"}, {5, "0"}, {0, "0"}, {-15, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        TearDown();
        SetUp();
        settle();
        if (c.health < 100) player().sendMessage("Damage", 100 - c.health);  // a whole number arrives as a float
        // The half-second fade restarts every frame, so it closes in on its target: give it time.
        seconds(5);
        EXPECT_FLOAT_EQ(body().hitPoints(), c.health);
        auto* label = engine().scene().find("HUD/Health")->getComponent<rl::Text>();
        EXPECT_EQ(label->text, c.label);
        auto* flash = engine().scene().find("HUD/PainFlash")->getComponent<rl::RawImage>();
        EXPECT_NEAR(flash->fadeAlpha(), 1 - std::max(c.health, 0.0f) / 100, 0.01);
    }
}

TEST_F(PlayerTest, HurtSoundsNeverRepeatAndWaitForTheFootsteps) {
    settle();
    std::vector<std::string> played;
    for (int i = 0; i < 12; ++i) {
        player().sendMessage("Damage", 1.0f);
        played.push_back(voice().clip ? voice().clip->name : "");
        seconds(1);  // the hurt sound ends
    }
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;

    // While the footstep loop plays, damage hurts silently.
    input().setAxis(Vertical, 1);
    seconds(0.5f);
    ASSERT_TRUE(steps().isPlaying());
    voice().stop();
    player().sendMessage("Damage", 1.0f);
    EXPECT_FALSE(voice().isPlaying());
    EXPECT_FLOAT_EQ(body().hitPoints(), 87);
}

TEST_F(PlayerTest, WithFewerThanTwoHurtSoundsDamageStillLowersHealth) {
    body().hurtsounds.resize(1);
    player().sendMessage("Damage", 10.0f);
    body().hurtsounds.clear();
    player().sendMessage("Damage", 10.0f);
    EXPECT_FLOAT_EQ(body().hitPoints(), 80);
    EXPECT_FLOAT_EQ(LevelLogic::playerHealth, 80);
}

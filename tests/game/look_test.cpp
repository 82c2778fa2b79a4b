#include <gtest/gtest.h>

#include "game/core/input_names.h"
#include "player_fixture.h"

using LookTest = PlayerFixture;

namespace {
camerarotate& pitch(rl::Engine& e) { return *e.scene().find("Player/Camera")->getComponent<camerarotate>(); }
}  // namespace

TEST_F(LookTest, TheBodyTurnsThreeDegreesASecondPerUnitAndAThirdOfThatWhileAimed) {
    settle();
    struct Case {
        bool aimed;
        float degreesPerSecond;
    };
    for (const Case c : {Case{false, 3}, Case{true, 1}}) {
        SCOPED_TRACE(c.aimed);
        PlayerValues::aimed = c.aimed;
        const float before = player().eulerAngles().y;
        input().setAxis(inputs::MouseX, 10);
        seconds(1);
        input().setAxis(inputs::MouseX, 0);
        EXPECT_NEAR(rl::deltaAngle(before, player().eulerAngles().y), 10 * c.degreesPerSecond, 0.1);
    }
}

TEST_F(LookTest, PitchStaysWithinItsLimitsAndNegativeLocalPitchLooksUp) {
    input().setAxis(inputs::MouseY, 100);  // 300 degrees a second upwards
    seconds(1);
    EXPECT_FLOAT_EQ(pitch(engine()).rotationY, 70);
    auto& camera = *engine().scene().find("Player/Camera");
    EXPECT_GT(camera.forward().y, 0.9f);
    input().setAxis(inputs::MouseY, -100);
    seconds(1);
    EXPECT_FLOAT_EQ(pitch(engine()).rotationY, -70);
    EXPECT_LT(camera.forward().y, -0.9f);
}

TEST_F(LookTest, RecoilKicksByFrameTimeAndIsClampedOnlyByTheNextFrame) {
    struct Case {
        float fps, kick;
    };
    for (const Case c : {Case{60, 5.0f * 20 / 60}, Case{30, 5.0f * 20 / 30}}) {
        SCOPED_TRACE(c.fps);
        TearDown();
        SetUp();
        engine().step(1.0f / c.fps);
        pitch(engine()).dorecoil(5);
        EXPECT_NEAR(pitch(engine()).rotationY, c.kick, 1e-4);
    }
    pitch(engine()).rotationY = 69.5f;
    pitch(engine()).dorecoil(5);
    EXPECT_GT(pitch(engine()).rotationY, 70);  // not clamped here...
    frames(1);
    EXPECT_FLOAT_EQ(pitch(engine()).rotationY, 70);  // ...but by the next frame step
}

TEST_F(LookTest, EscapeFlipsTheCursorModeInEveryFrameItIsHeld) {
    frames(1);
    EXPECT_EQ(input().cursorLock, rl::CursorLock::Locked);
    input().setKey(inputs::KeyEscape, true);
    frames(1);
    EXPECT_TRUE(pitch(engine()).stop);
    EXPECT_EQ(input().cursorLock, rl::CursorLock::Confined);
    EXPECT_TRUE(input().cursorVisible);
    frames(1);  // still held: flips back
    EXPECT_FALSE(pitch(engine()).stop);
    input().setKey(inputs::KeyEscape, false);
    frames(3);
    EXPECT_FALSE(pitch(engine()).stop);
    EXPECT_EQ(input().cursorLock, rl::CursorLock::Locked);
}

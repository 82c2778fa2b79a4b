#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

#include "engine/input/device_mapping.h"
#include "engine/input/touch_controls.h"
#include "game/core/input_names.h"
#include "game/core/player_values.h"
#include "game/core/preference_keys.h"
#include "game/player/aim_assist.h"
#include "game/player/look.h"
#include "level_fixture.h"

// The player's rig on a small range (tests/scenes/player/aim_assist.json): a soldier 10 m
// ahead (his head a zone of its own), a tower soldier 45 degrees right, a crate 45 degrees
// left, and, hidden until a test shows them, a wall before the soldier and a panel with a button.
class AimAssistTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "player" / "aim_assist.json");
        frames(30);  // the capsule stands on the ground
        engine().input().setLookSource(rl::LookSource::Touch);
    }

    rl::SceneObject& object(const std::string& name) {
        rl::SceneObject* found = nullptr;
        engine().scene().forEachObject([&](rl::SceneObject& o) {
            if (o.name() == name && !o.parent()) found = &o;
        });
        return *found;
    }
    rl::SceneObject& player() { return *engine().scene().find("Player"); }
    camerarotate& pitch() { return *engine().scene().find("Player/Camera")->getComponent<camerarotate>(); }
    float yaw() { return player().eulerAngles().y; }

    void face(float yawDegrees, float pitchDegrees) {
        player().setLocalEulerAngles({0, yawDegrees, 0});
        pitch().rotationY = pitchDegrees;
        frames(2);
    }
    // How far `axis` held at `value` turns the view in 0.2 s: the yaw for "Mouse X", the pitch
    // for "Mouse Y". Free, one unit turns it 0.6 degrees (3 degrees a second).
    float turn(rl::Name axis, float value = 1) {
        const float before = axis == inputs::MouseX ? yaw() : pitch().rotationY;
        engine().input().setAxis(axis, value);
        frames(12);
        engine().input().setAxis(axis, 0);
        const float after = axis == inputs::MouseX ? yaw() : pitch().rotationY;
        return axis == inputs::MouseX ? rl::deltaAngle(before, after) : after - before;
    }
    static constexpr float kFreeTurn = 0.6f;
};

TEST_F(AimAssistTest, TheLookSlowsOnlyWhileTheCrosshairIsOnASoldierItsLineReachesFirst) {
    struct Case {
        const char* what;
        float yaw, pitch;
        bool wall;
        rl::Name axis;
        bool slows;
    };
    const Case cases[] = {
        {"the soldier's head", 0, 0, false, inputs::MouseX, true},
        {"the soldier's head, looking up", 0, 0, false, inputs::MouseY, true},
        {"the soldier's body", 0, -3, false, inputs::MouseX, true},
        {"the tower soldier", 45, 0, false, inputs::MouseX, true},
        {"the crate", -45, 0, false, inputs::MouseX, false},
        {"the sky above the soldier", 0, 20, false, inputs::MouseX, false},
        {"the soldier behind the wall", 0, -3, true, inputs::MouseX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        object("Wall").setActive(c.wall);
        face(c.yaw, c.pitch);
        const float turned = turn(c.axis);
        if (c.slows) {
            EXPECT_GT(turned, 0.2f * kFreeTurn);  // slower, not held
            EXPECT_LT(turned, 0.6f * kFreeTurn);
        } else {
            EXPECT_NEAR(turned, kFreeTurn, 0.01f);
        }
    }
}

TEST_F(AimAssistTest, TheViewFollowsAWalkingSoldierALittleAndAlikeAtAnyFrameRate) {
    // He walks to his right at 1.5 m/s for a second, across 8.5 degrees of the view; the
    // crosshair starts on his chest and the player does not touch the look.
    auto walk = [&](float fps, float speed) {
        face(0, -5);
        rl::SceneObject& soldier = object("Soldier");
        const float before = yaw();
        const int n = static_cast<int>(fps);
        for (int i = 1; i <= n; ++i) {
            soldier.setPosition({speed * static_cast<float>(i) / fps, 0, 10});
            engine().step(1.0f / fps);
        }
        soldier.setPosition({0, 0, 10});
        return rl::deltaAngle(before, yaw());
    };
    const float at60 = walk(60, 1.5f);
    EXPECT_GT(at60, 0.5f);
    EXPECT_LT(at60, 8.5f);
    EXPECT_NEAR(walk(30, 1.5f), at60, 0.15f * at60);
    EXPECT_NEAR(walk(120, 1.5f), at60, 0.15f * at60);
    EXPECT_LT(walk(60, -1.5f), -0.5f);  // and the other way
    EXPECT_FLOAT_EQ(walk(60, 0), 0);     // a soldier standing still never drags the view
}

TEST_F(AimAssistTest, TheViewFollowsTheSoldierWhileThePlayerStrafes) {
    face(0, -5);
    const float before = yaw();
    engine().input().setAxis(inputs::Horizontal, 1);  // to the right: he drifts left in the view
    frames(40);
    engine().input().setAxis(inputs::Horizontal, 0);
    EXPECT_GT(player().position().x, 0.5f);
    EXPECT_LT(rl::deltaAngle(before, yaw()), -0.3f);
}

TEST_F(AimAssistTest, TheSettingSwitchesItAndWhenAbsentItIsOnForTouchOnly) {
    struct Case {
        std::optional<int> stored;
        rl::LookSource source;
        bool slows;
    };
    const Case cases[] = {
        {std::nullopt, rl::LookSource::Touch, true},  {std::nullopt, rl::LookSource::Mouse, false},
        {std::nullopt, rl::LookSource::None, false},  {std::nullopt, rl::LookSource::Gamepad, false},
        {1, rl::LookSource::Mouse, true},             {0, rl::LookSource::Touch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored.value_or(-1) << ", source " << static_cast<int>(c.source));
        rl::Preferences& prefs = engine().preferences();
        if (c.stored) prefs.setInt(prefkeys::AimAssist, *c.stored);
        else prefs.deleteKey(prefkeys::AimAssist);
        engine().input().setLookSource(c.source);
        face(0, 0);
        if (c.slows) EXPECT_LT(turn(inputs::MouseX), 0.6f * kFreeTurn);
        else EXPECT_NEAR(turn(inputs::MouseX), kFreeTurn, 0.01f);
    }
}

TEST_F(AimAssistTest, ItIsOffWhileThePlayerIsDeadOrAMenuIsUp) {
    struct Case {
        const char* what;
        std::function<void(bool)> set;
    };
    const Case cases[] = {
        {"dead", [](bool on) { LevelLogic::playerHealth = on ? 0.0f : 100.0f; }},
        {"paused", [](bool on) { LevelLogic::gamePaused = on; }},
        {"a panel up", [this](bool on) { object("Panel").setActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(true);
        face(0, 0);
        EXPECT_NEAR(turn(inputs::MouseX), kFreeTurn, 0.01f);
        c.set(false);
        face(0, 0);
        EXPECT_LT(turn(inputs::MouseX), 0.6f * kFreeTurn);
    }
}

// The input layer's answer the default hangs on: the last device that moved the look.
TEST(LookSourceTest, IsTheLastDeviceThatMovedTheLookAndStaysUntilAnotherDoes) {
    rl::Input input;
    rl::InputWriter writer;
    EXPECT_EQ(input.lookSource(), rl::LookSource::None);

    const rl::TouchLayout layout = rl::touchLayout({1280, 720}, 4);
    rl::TouchControls fingers;
    auto touchFrame = [&](rl::TouchPhase phase, rl::Vec2 at) {
        fingers.update({rl::Touch{1, phase, at}}, layout);
        rl::InputFrame frame;
        fingers.addTo(frame, layout, 4, 1.0f / 60);
        writer.write(input, frame);
    };
    auto mouseFrame = [&](rl::Vec2 delta) {
        rl::DesktopState desktop;
        desktop.mouseDelta = delta;
        rl::InputFrame frame;
        rl::addDesktop(frame, desktop, 4, 1.0f / 60);
        writer.write(input, frame);
    };

    mouseFrame({0, 0});  // a still mouse says nothing
    EXPECT_EQ(input.lookSource(), rl::LookSource::None);
    touchFrame(rl::TouchPhase::Began, {900, 300});  // a finger down on the look area
    EXPECT_EQ(input.lookSource(), rl::LookSource::Touch);
    mouseFrame({5, 0});
    EXPECT_EQ(input.lookSource(), rl::LookSource::Mouse);
    touchFrame(rl::TouchPhase::Moved, {940, 300});
    EXPECT_EQ(input.lookSource(), rl::LookSource::Touch);
    touchFrame(rl::TouchPhase::Ended, {940, 300});
    mouseFrame({0, 0});
    EXPECT_EQ(input.lookSource(), rl::LookSource::Touch);  // until another device moves the look
}

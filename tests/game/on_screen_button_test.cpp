// On-screen buttons feeding the virtual-button layer: what presses and releases them, from
// touches and the mouse.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/input/virtual_input.h"
#include "engine/interface/gui.h"
#include "engine/interface/screen.h"
#include "game/player/Button.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// The element sits at (100, 100) of the reference layout, 200 x 100; the screen is the
// reference size, so in touch coordinates (from the bottom) it spans x 100..300, y 520..620.
constexpr rl::Vec2 kInside{200, 570}, kInside2{150, 600}, kOutside{600, 300};

class OnScreenButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        rl::Screen::width = 1280;
        rl::Screen::height = 720;
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        rl::SceneObject& o = engine_->scene().createObject("Accelerate");
        auto& picture = o.addComponent<rl::Image>();
        picture.position = {100, 100};
        picture.size = {200, 100};
        button_ = &o.addComponent<Button>();
        button_->buttonName = "Accelerate";
        // Enabled before the name was set: take it again, as a scene file's would be.
        button_->setEnabled(false);
        button_->setEnabled(true);
        step({});
    }
    void TearDown() override { engine_.reset(); }

    // One frame with these touches (id, phase, where).
    void step(std::vector<rl::Touch> touches) {
        engine_->input().setTouches(std::move(touches));
        engine_->step(kFrame);
    }
    static bool held() { return rl::virtualInput::button("Accelerate"); }
    static bool down() { return rl::virtualInput::buttonDown("Accelerate"); }

    std::unique_ptr<rl::Engine> engine_;
    Button* button_ = nullptr;
};

using P = rl::TouchPhase;

TEST_F(OnScreenButtonTest, ATouchMustBeginInsideToPressAndSlidingOutReleases) {
    step({{0, P::Began, kOutside}});
    step({{0, P::Moved, kInside}});
    EXPECT_FALSE(held()) << "slid in from outside";
    step({});

    step({{1, P::Began, kInside}});
    EXPECT_TRUE(held());
    EXPECT_TRUE(down());
    step({{1, P::Moved, kInside}});
    EXPECT_TRUE(held());
    EXPECT_FALSE(down());
    step({{1, P::Moved, kOutside}});
    EXPECT_FALSE(held()) << "released in the frame it slid out";
    EXPECT_FALSE(rl::virtualInput::buttonUp("Accelerate")) << "released reads in the frame after";
    step({});
    EXPECT_TRUE(rl::virtualInput::buttonUp("Accelerate"));
}

TEST_F(OnScreenButtonTest, TwoTouchesKeepItHeldUntilTheLastLeaves) {
    step({{0, P::Began, kInside}});
    const std::int64_t pressedAt = button_->implementation()->virtualButton()->pressedFrame();
    step({{0, P::Moved, kInside}, {1, P::Began, kInside2}});
    EXPECT_EQ(button_->implementation()->virtualButton()->pressedFrame(), pressedAt) << "a second press keeps the first";
    step({{0, P::Moved, kOutside}, {1, P::Moved, kInside2}});
    EXPECT_TRUE(held());
    step({{0, P::Moved, kOutside}, {1, P::Ended, kOutside}});
    EXPECT_FALSE(held());
}

TEST_F(OnScreenButtonTest, TheMousePressesInsideAndItsReleaseAnywhereLetsGo) {
    rl::Input& input = engine_->input();
    input.setPointer(kOutside, true);
    step({});
    EXPECT_FALSE(held()) << "pressed outside";
    input.setPointer(kOutside, false);
    step({});

    input.setPointer(kInside, true);
    step({});
    EXPECT_TRUE(held());
    input.setPointer(kOutside, true);
    step({});
    EXPECT_TRUE(held()) << "held while the mouse button is";
    input.setPointer(kOutside, false);
    step({});
    EXPECT_FALSE(held());
}

TEST_F(OnScreenButtonTest, ItsNameIsRegisteredWhileItIsEnabled) {
    EXPECT_TRUE(rl::virtualInput::buttonExists("Accelerate"));
    button_->setEnabled(false);
    EXPECT_FALSE(rl::virtualInput::buttonExists("Accelerate"));
    button_->setEnabled(true);
    EXPECT_TRUE(rl::virtualInput::buttonExists("Accelerate"));
}

}  // namespace

// Menu panels slid by an Animator's bool parameter: where they rest, how they ease on unscaled
// time, and what they do without an Animator.
#include <string>

#include "engine/animation/animator.h"
#include "engine/base/log.h"
#include "engine/interface/gui.h"
#include "engine/interface/panel_slide.h"
#include "media_fixture.h"

namespace rl::test {
namespace {

// A menu panel with a button on it and a label on the button, sliding half a second between
// where the scene put it (parameter true) and off to the left (false).
class PanelSlideTest : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        SceneObject& panel = make("MenuPanel");
        panel.addComponent<Canvas>();
        slide_ = &panel.addComponent<PanelSlide>();
        slide_->parameter = "MenuPanel";
        slide_->offsetWhenTrue = {0, 0};
        slide_->offsetWhenFalse = {-1000, 100};
        slide_->seconds = 0.5f;
        button_ = &make("Play", &panel).addComponent<UIButton>();
        button_->position = {200, 300};
        label_ = &make("Label", &button_->object()).addComponent<Text>();
        label_->position = {220, 310};
        label_->object().setActive(false);  // moved all the same
    }
    Animator& animator() {
        Animator* a = slide_->getComponent<Animator>();
        return a ? *a : slide_->object().addComponent<Animator>();
    }
    // The button and its label are both where the offset puts them.
    void expectOffset(Vec2 offset) {
        EXPECT_NEAR(slide_->offset().x, offset.x, 1e-2f);
        EXPECT_NEAR(slide_->offset().y, offset.y, 1e-2f);
        EXPECT_NEAR(button_->position.x, 200 + offset.x, 1e-2f);
        EXPECT_NEAR(button_->position.y, 300 + offset.y, 1e-2f);
        EXPECT_NEAR(label_->position.x, 220 + offset.x, 1e-2f);
        EXPECT_NEAR(label_->position.y, 310 + offset.y, 1e-2f);
    }
    PanelSlide* slide_ = nullptr;
    UIButton* button_ = nullptr;
    Text* label_ = nullptr;
};

TEST_F(PanelSlideTest, SlidesToTheChosenPlaceOverItsSecondsOnceTheAnimatorIsOn) {
    animator().setEnabled(false);
    animator().setBool("MenuPanel", false);
    frames(40);
    expectOffset({0, 0});  // the animator is off: where the scene put it
    clock().setTimeScale(0);  // paused: menus still slide
    animator().setEnabled(true);
    frames(15);  // half way, and half way along the eased curve too
    expectOffset({-500, 50});
    EXPECT_TRUE(slide_->isSliding());
    frames(16);
    expectOffset({-1000, 100});
    EXPECT_FALSE(slide_->isSliding());
    animator().setBool("MenuPanel", true);
    frames(31);
    expectOffset({0, 0});
    animator().setBool("MenuPanel", false);
    frames(31);
    animator().setEnabled(false);  // off again: back where the scene put it
    frames(31);
    expectOffset({0, 0});
}

TEST_F(PanelSlideTest, AChangeInMidSlideEasesOnFromWhereThePanelIs) {
    animator();  // on, and the parameter never set: false
    frames(15);
    expectOffset({-500, 50});
    animator().setBool("MenuPanel", true);
    frames(1);
    EXPECT_NEAR(slide_->offset().x, -500, 5) << "no jump: the new slide starts slowly";
    frames(14);  // half way back
    expectOffset({-250, 25});
    frames(16);
    expectOffset({0, 0});
}

TEST_F(PanelSlideTest, WithoutAnAnimatorThePanelStaysAndSaysSoOnce) {
    LogCapture log(LogLevel::Warn);
    frames(30);
    expectOffset({0, 0});
    int warnings = 0;
    for (const LogLine& line : log.lines()) warnings += line.text.find("\"MenuPanel\": no Animator") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace rl::test

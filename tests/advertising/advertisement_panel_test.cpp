// What the simulated advertisements put on screen: the house panel over everything, its close
// button after the countdown, a finger closing it, and the banner strip.
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/interface/screen.h"
#include "kits/advertising/advertising.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class AdvertisementPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rl::Screen::width = 1280;
        rl::Screen::height = 720;
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
        ads().makeEverythingReady();
        // A button of the game's own, where the panel's poster will lie.
        rl::SceneObject& hud = engine_->scene().createObject("Hud");
        hud.addComponent<rl::Canvas>();
        pause_ = &engine_->scene().createObject("Pause", &hud).addComponent<rl::UIButton>();
        pause_->position = {600, 300};
        pause_->size = {80, 80};
        frames(1);
    }
    void TearDown() override {
        ads().reset();
        engine_.reset();
    }
    static ads::Advertising& ads() { return ads::Advertising::instance(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->step(kFrame);
    }
    // A tap at a point of the reference layout (touches count from the bottom of the screen).
    void tap(rl::Vec2 at) {
        for (rl::TouchPhase phase : {rl::TouchPhase::Began, rl::TouchPhase::Ended}) {
            engine_->input().setTouches({{0, phase, {at.x, 720 - at.y}}});
            frames(1);
        }
        engine_->input().setTouches({});
    }
    rl::SceneObject* find(const char* path) { return engine_->scene().find(path); }

    std::unique_ptr<rl::Engine> engine_;
    rl::UIButton* pause_ = nullptr;
};

TEST_F(AdvertisementPanelTest, AnInterstitialCoversTheGameAndAFingerClosesItAfterTheCountdown) {
    ads().showInterstitial();
    frames(1);
    ASSERT_NE(find("AdvertisementPanel"), nullptr);
    EXPECT_EQ(find("AdvertisementPanel/Close"), nullptr) << "no close button during the countdown";
    EXPECT_EQ(find("AdvertisementPanel/Countdown")->getComponent<rl::Text>()->text, "Close in 3");

    tap({640, 340});  // on the game's pause button, under the panel
    EXPECT_EQ(pause_->clicks(), 0);
    tap({1140, 80});  // where the close button will be: not yet
    EXPECT_TRUE(ads().fullScreen());

    frames(static_cast<int>(ads::kInterstitialCountdown * 60) + 1);
    ASSERT_NE(find("AdvertisementPanel/Close"), nullptr);
    tap({1140, 80});
    EXPECT_FALSE(ads().fullScreen());
    frames(1);
    EXPECT_EQ(find("AdvertisementPanel"), nullptr);
    tap({640, 340});
    EXPECT_EQ(pause_->clicks(), 1) << "the game's buttons answer again";
}

TEST_F(AdvertisementPanelTest, ARewardedVideoCanBeSkippedFromTheStart) {
    bool completed = true;
    ads().showRewardedVideo([&](bool done, const std::string&) { completed = done; });
    frames(1);
    ASSERT_NE(find("AdvertisementPanel/Close"), nullptr);
    EXPECT_EQ(find("AdvertisementPanel/Countdown")->getComponent<rl::Text>()->text, "Reward in 5");
    tap({1140, 80});
    EXPECT_FALSE(completed);
}

TEST_F(AdvertisementPanelTest, TheBannerIsAStripAtTheBottomUntilHidden) {
    ads().showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Smart);
    frames(1);
    const rl::SceneObject* strip = find("AdvertisementBanner/Strip");
    ASSERT_NE(strip, nullptr);
    const auto& b = *strip->getComponent<rl::UIButton>();
    EXPECT_EQ(b.position.y + b.size.y, 720);
    EXPECT_EQ(b.size.x, 1280) << "a smart banner takes the screen's width";
    ads().hideBanner();
    frames(1);
    EXPECT_EQ(find("AdvertisementBanner"), nullptr);
}

}  // namespace

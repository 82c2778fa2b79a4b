// The advertising test console: every button reaches its network, the consent buttons, and
// what closed advertisements report with the debug switch on and off; each once by the
// operation's name and once by a finger on the console scene's button for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/interface/gui.h"
#include "engine/interface/pressables.h"
#include "game/adtest/AdsTesting.h"
#include "kits/advertising/advertising.h"

namespace {

constexpr float kFrame = 1.0f / 60;

// Runs each test twice: with false, a bare console object gets its operations by message; with
// true, the AdTest scene is loaded and its buttons are tapped. The tests share one Advertising
// instance, so SetUp configures it and TearDown resets it.
class AdsTestingTest : public ::testing::TestWithParam<bool> {
protected:
    bool throughScene() const { return GetParam(); }
    void SetUp() override {
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
        if (throughScene()) {
            engine_->loadScene("AdTest");
            engine_->step(kFrame);
            console_ = engine_->scene().find("Console");
            ads().debug = false;  // the tests set it themselves
        } else {
            console_ = &engine_->scene().createObject("Console");
            console_->addComponent<AdsTesting>();
        }
        engine_->step(kFrame);
    }
    void TearDown() override {
        ads().reset();
        engine_.reset();
    }
    static ads::Advertising& ads() { return ads::Advertising::instance(); }
    // By name, or by a tap on the console's button for it (which must be there, uncovered).
    void press(const char* button) {
        if (!throughScene()) {
            console_->sendMessage(rl::Name(button));
            return;
        }
        const std::vector<rl::Graphic*> pressable = rl::pressableElements(engine_->scene());
        // Both operation and target must match, so a button of the same name aimed at another
        // object does not count; graphics that are no buttons fail the cast.
        const auto it = std::find_if(pressable.begin(), pressable.end(), [&](rl::Graphic* g) {
            auto* b = dynamic_cast<rl::UIButton*>(g);
            return b && b->operation == button && b->target.get() == console_;
        });
        // A failed ASSERT here leaves only press, not the test that called it, which goes on to
        // its own checks.
        ASSERT_NE(it, pressable.end()) << "the console has no button for " << button;
        // The centre of the button: at (600, 300) with size (80, 80) it is (640, 340), which as a
        // touch counted from the bottom of 720 becomes y = 380.
        const rl::Vec2 at = (*it)->position + (*it)->size * 0.5f;
        rl::Graphic* top = rl::pressableAt(pressable, at);
        ASSERT_EQ(top, *it) << button << "'s button is not on top";
        for (rl::TouchPhase phase : {rl::TouchPhase::Began, rl::TouchPhase::Ended}) {
            engine_->input().setTouches({{0, phase, {at.x, 720 - at.y}}});
            engine_->step(kFrame);
        }
        engine_->input().setTouches({});
    }
    void seconds(float s) {
        // Rounds to the nearest whole step, as s * 60 may fall just short: 0.1 s gives 6.5, cut to
        // 6.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine_->step(kFrame);
    }
    // Ends what shows: skips a rewarded video, closes an interstitial after its countdown.
    void dismiss() {
        // Only an advertisement that cannot be closed yet is waited for; the extra 0.1 s, six
        // steps, takes it clear of the countdown's end.
        if (ads().fullScreen() && !ads().canClose()) seconds(ads::kInterstitialCountdown + 0.1f);
        ads().close();
        engine_->step(kFrame);  // its panel goes at the end of the frame
    }

    std::unique_ptr<rl::Engine> engine_;
    rl::SceneObject* console_ = nullptr;
};

// Each button is pressed before and after advertisements are ready, so one that ignores readiness
// fails the first press and one wired to the wrong network fails the second.
TEST_P(AdsTestingTest, EachNetworkButtonShowsItsNetworksAdvertisementOnlyWhenOneIsReady) {
    struct Case {
        const char* button;
        const char* network;
        bool banner;
    };
    const Case cases[] = {
        {"AdmobBannerAds", "AdMob", true},          {"VendorBannerAds", "Vendor", true},
        {"HeyzapBannerAds", "Heyzap", true},        {"AppLovinBannerAds", "AppLovin", true},
        {"AdmobInterstitialAds", "AdMob", false},   {"VendorInterstitialAds", "Vendor", false},
        {"AdcolnyInterstitialAds", "AdColony", false}, {"HeyzapInterstitialAds", "Heyzap", false},
        {"ApplovinInterstitialAds", "AppLovin", false}, {"VungleInterstitialAds", "Vungle", false},
        {"CharboostInterstitialAds", "Vendor", false},  // Chartboost's buttons address the vendor's place
        {"AdmobRewardedVideAds", "AdMob", false},   {"VendorRewardedVideAds", "Vendor", false},
        {"AdcolnyRewardedVideAds", "AdColony", false}, {"HeyzapRewardedVideAds", "Heyzap", false},
        {"ApplovinRewardedVideAds", "AppLovin", false}, {"VungleRewardedVideAds", "Vungle", false},
        {"ChartboostRewardedVideAds", "Vendor", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A banner stays up until hidden, so the last case's would fail the checks that nothing
        // shows.
        ads().hideBanner();
        press(c.button);  // nothing ready yet: nothing shows
        EXPECT_FALSE(ads().banner());
        EXPECT_FALSE(ads().fullScreen());

        ads().makeEverythingReady();
        press(c.button);
        if (c.banner) {
            ASSERT_TRUE(ads().banner());
            EXPECT_EQ(ads().banner()->network, c.network);
        } else {
            ASSERT_TRUE(ads().fullScreen());
            EXPECT_EQ(ads().fullScreen()->network, c.network);
            // The panel must be gone before the next case: it would count as showing, and cover
            // the buttons in the tapped run.
            dismiss();
        }
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);  // nothing ready again
    }
}

TEST_P(AdsTestingTest, TheMediatedButtonsShowWhatTheMediationPicksAndHideTheBanner) {
    ads().makeEverythingReady();
    press("ShowBannerAds");
    ASSERT_TRUE(ads().banner());
    EXPECT_EQ(ads().banner()->size, ads::BannerSize::Standard);
    EXPECT_EQ(ads().banner()->position, ads::BannerPosition::Bottom);
    // Pressed with the first banner still up, so the new size shows that it took the old one's
    // place.
    press("ShowSmartBannerAds");
    ASSERT_TRUE(ads().banner());
    EXPECT_EQ(ads().banner()->size, ads::BannerSize::Smart);
    press("HideBanner");
    EXPECT_FALSE(ads().banner());
    press("ShowInterstitialAds");
    ASSERT_TRUE(ads().fullScreen());
    EXPECT_EQ(ads().fullScreen()->kind, ads::FullScreen::Kind::Interstitial);
    dismiss();
    press("ShowRewardedVideAds");
    ASSERT_TRUE(ads().fullScreen());
    EXPECT_EQ(ads().fullScreen()->kind, ads::FullScreen::Kind::Rewarded);
}

TEST_P(AdsTestingTest, ConsentButtonsRecordTheirAnswerAndStartTheLayer) {
    press("SetRandomConsent");
    // Whether an answer was given is kept apart from the answer, so a refusal can be told from no
    // answer at all. The second button then overrides the first.
    EXPECT_TRUE(ads().consentWasSet());
    EXPECT_FALSE(ads().userConsent()) << "a refusal, never a random answer";
    EXPECT_TRUE(ads().initialized());
    press("SetUserConsent");
    EXPECT_TRUE(ads().userConsent());
}

TEST_P(AdsTestingTest, ClosedAdvertisementsReportOnlyWhileTheDebugSwitchIsOn) {
    ads().makeEverythingReady();
    // Off comes first: its pass expects no screen lines, and the pass with the switch on adds
    // some. The exact count of two then also shows that the first pass left none.
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ads().debug = debug;
        rl::LogCapture log;
        press("AdmobRewardedVideAds");
        // Nothing closes this one: running its full length is what makes the report say Completed
        // True, which a skipped video would not.
        seconds(ads::kRewardedLength + 0.1f);  // watched to the end
        press("AdcolnyInterstitialAds");
        dismiss();
        if (!debug) {
            EXPECT_EQ(log.count("Closed rewarded from"), 0);
            EXPECT_TRUE(ads().screenLines().empty());
            continue;
        }
        ASSERT_EQ(ads().screenLines().size(), 2u);
        EXPECT_EQ(ads().screenLines()[0], "Closed rewarded from: AdMob -> Completed True");
        EXPECT_EQ(ads().screenLines()[1], "Interstitial closed from: AdColony -> Resume Game ");
        EXPECT_EQ(log.count("Closed rewarded from: AdMob -> Completed True"), 1);
    }
}

// The suffix names the variant in test reports, so a failure shows which route broke; it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ByNameAndByTap, AdsTestingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ConsoleScene" : "ByName"; });

}  // namespace

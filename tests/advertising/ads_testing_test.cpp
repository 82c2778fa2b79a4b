// The advertising test console: every button reaches its network, the consent buttons, and
// what closed advertisements report with the debug switch on and off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/engine.h"
#include "game/adtest/AdsTesting.h"
#include "kits/advertising/advertising.h"

namespace {

constexpr float kFrame = 1.0f / 60;

class AdsTestingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
        console_ = &engine_->scene().createObject("Console");
        console_->addComponent<AdsTesting>();
        engine_->step(kFrame);
    }
    void TearDown() override {
        ads().reset();
        engine_.reset();
    }
    static ads::Advertising& ads() { return ads::Advertising::instance(); }
    void press(const char* button) { console_->sendMessage(rl::Name(button)); }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine_->step(kFrame);
    }
    // Ends what shows: skips a rewarded video, closes an interstitial after its countdown.
    void dismiss() {
        if (ads().fullScreen() && !ads().canClose()) seconds(ads::kInterstitialCountdown + 0.1f);
        ads().close();
    }

    std::unique_ptr<rl::Engine> engine_;
    rl::SceneObject* console_ = nullptr;
};

TEST_F(AdsTestingTest, EachNetworkButtonShowsItsNetworksAdvertisementOnlyWhenOneIsReady) {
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
            dismiss();
        }
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);  // nothing ready again
    }
}

TEST_F(AdsTestingTest, ConsentButtonsRecordTheirAnswerAndStartTheLayer) {
    press("SetRandomConsent");
    EXPECT_TRUE(ads().consentWasSet());
    EXPECT_FALSE(ads().userConsent()) << "a refusal, never a random answer";
    EXPECT_TRUE(ads().initialized());
    press("SetUserConsent");
    EXPECT_TRUE(ads().userConsent());
}

TEST_F(AdsTestingTest, ClosedAdvertisementsReportOnlyWhileTheDebugSwitchIsOn) {
    ads().makeEverythingReady();
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        ads().debug = debug;
        rl::LogCapture log;
        press("AdmobRewardedVideAds");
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

}  // namespace

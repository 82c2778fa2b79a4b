// The simulated advertising mediation layer: consent in the preferences store, mediation in
// list order, what shows and how the player ends it, and its configuration file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/engine.h"
#include "kits/advertising/advertising.h"
#include "support/temp_folder.h"

namespace {

using ads::Advertising;

// Runs the shared Advertising instance against a real engine and checks which network's ad
// appears, when it may be closed and what the callbacks report. Each test builds a fresh engine
// and loads the network lists from the game's content folder. The mediation, interstitial and
// rewarded tests then set per-network ready flags, request ads and step whole frames to let time
// pass. Since the instance outlives a single test, it is reset at the end of each one, before the
// engine goes away. Faulty configurations are tried from temporary folders.
constexpr float kFrame = 1.0f / 60;

class AdvertisingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<rl::Engine>(rl::EngineOptions{.contentDir = RIDGELINE_CONTENT_DIR});
        ads().configureFromFolder(RIDGELINE_CONTENT_DIR);
    }
    // Takes things down in the reverse order of SetUp, so the shared instance is cleared while the
    // engine still exists.
    void TearDown() override {
        ads().reset();
        engine_.reset();
    }
    static Advertising& ads() { return Advertising::instance(); }
    // Steps the nearest whole number of frames. The added half matters because the cast truncates:
    // 0.6 s is meant to be 36 frames, and a float product just under 36 would otherwise lose one.
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) engine_->step(kFrame);
    }
    // Only the named networks have the kind ready.
    static void ready(const std::vector<std::string>& networks, bool ads::Network::*kind) {
        // Clears the flag everywhere first, so nothing carries over from the configuration or an
        // earlier row. The flags of other kinds are untouched, and a network missing from this
        // list would keep the value it had.
        for (const char* name : {"AdMob", "Vendor", "Heyzap", "AppLovin", "AdColony", "Vungle", "Chartboost"})
            ads().network(name)->*kind = false;
        for (const std::string& n : networks) ads().network(n)->*kind = true;
    }

    std::unique_ptr<rl::Engine> engine_;
};

// Each row gives all three kinds of ad the same set of ready networks, then asks for a banner, an
// interstitial and a rewarded video in turn. The Vungle and Heyzap row names them against list
// order, which shows that the lists decide and not the order in which the flags were set.
TEST_F(AdvertisingTest, MediationShowsTheFirstNetworkOfEachListThatHasOneReady) {
    struct Case {
        std::vector<std::string> ready;
        std::optional<std::string> shows;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"AdMob", "Vendor"}, "AdMob"},
        {{"Vungle", "Heyzap"}, "Heyzap"},  // Heyzap comes before Vungle in every list
        {{"Chartboost"}, "Chartboost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows.value_or("nothing"));
        // Takes down the banner of the row before. The Chartboost row expects no banner, so
        // Heyzap's still being up would spoil it.
        ads().hideBanner();
        ready(c.ready, &ads::Network::bannerReady);
        ready(c.ready, &ads::Network::interstitialReady);
        ready(c.ready, &ads::Network::rewardedReady);

        ads().showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Smart);
        // An absent ad becomes nullopt, so one comparison catches both a wrong network and an ad
        // that should not be there.
        EXPECT_EQ(ads().banner() ? std::optional(ads().banner()->network) : std::nullopt,
                  c.shows == "Chartboost" ? std::nullopt : c.shows)  // Chartboost shows no banners
            << "banner";
        EXPECT_EQ(ads().isInterstitialReady(), c.shows.has_value());
        ads().showInterstitial();
        EXPECT_EQ(ads().fullScreen() ? std::optional(ads().fullScreen()->network) : std::nullopt, c.shows) << "interstitial";
        // An interstitial ignores close() until its countdown is over, and one left open would
        // still hold the screen when the rewarded video is requested.
        seconds(ads::kInterstitialCountdown + 0.1f);
        ads().close();
        ads().showRewardedVideo([](bool, const std::string&) {});
        EXPECT_EQ(ads().fullScreen() ? std::optional(ads().fullScreen()->network) : std::nullopt, c.shows) << "rewarded";
        // A rewarded video needs no wait: closing it at once counts as a skip. In the first row
        // nothing is showing, and close() must simply do nothing.
        ads().close();
        EXPECT_FALSE(ads().fullScreen());
    }
}

TEST_F(AdvertisingTest, AnInterstitialClosesOnlyAfterItsCountdownEvenWhileTheGameIsPaused) {
    ready({"AdColony"}, &ads::Network::interstitialReady);
    // Both requests report into this list. The prefix would give away the second callback, and the
    // single entry expected at the end shows that the refused request is neither queued nor
    // reported.
    std::vector<std::string> closedBy;
    ads().showInterstitial([&](const std::string& network) { closedBy.push_back(network); });
    ads().showInterstitial([&](const std::string& network) { closedBy.push_back("second " + network); });  // one at a time
    engine_->clock().setTimeScale(0);  // the countdown runs on real time

    seconds(ads::kInterstitialCountdown - 0.5f);
    EXPECT_FALSE(ads().canClose());
    ads().close();
    EXPECT_TRUE(ads().fullScreen()) << "not closable yet";
    // Together with the step before, this comes to 0.1 s past the countdown.
    seconds(0.6f);
    EXPECT_TRUE(ads().canClose());
    ads().close();
    EXPECT_FALSE(ads().fullScreen());
    EXPECT_EQ(closedBy, std::vector<std::string>{"AdColony"});
    EXPECT_EQ(ads().interstitialsShown(), 1);
}

TEST_F(AdvertisingTest, ARewardedVideoCompletesAtItsEndAndASkipReportsItUnwatched) {
    ready({"Vungle"}, &ads::Network::rewardedReady);
    struct Case {
        float watched;  // seconds before the player skips; past the end: never skipped
        bool completed;
    };
    // The rows skip early, skip 0.1 s before the end, and let the video run 1 s past it. close()
    // is called in the last row too, where it must not add a second result.
    for (const Case c : {Case{1, false}, Case{ads::kRewardedLength - 0.1f, false}, Case{ads::kRewardedLength + 1, true}}) {
        SCOPED_TRACE(c.watched);
        std::vector<std::pair<bool, std::string>> results;
        ads().showRewardedVideo([&](bool completed, const std::string& network) { results.emplace_back(completed, network); });
        seconds(c.watched);
        ads().close();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], std::make_pair(c.completed, std::string("Vungle")));
    }
}

TEST_F(AdvertisingTest, ConsentIsKeptInThePreferencesStore) {
    rl::Preferences& prefs = engine_->preferences();
    // Consent never given and consent refused both read as false from userConsent(); only
    // consentWasSet() tells them apart.
    EXPECT_FALSE(ads().consentWasSet());
    EXPECT_FALSE(ads().userConsent());
    ads().setUserConsent(false);
    EXPECT_TRUE(ads().consentWasSet());
    EXPECT_FALSE(ads().userConsent());
    // The fallback of -1 separates a stored refusal, 0, from a key that was never written.
    EXPECT_EQ(prefs.getInt(ads::kConsentKey, -1), 0);
    ads().setUserConsent(true);
    EXPECT_TRUE(ads().userConsent());
    EXPECT_EQ(prefs.getInt(ads::kConsentKey, -1), 1);
    ads().initialize();
    EXPECT_TRUE(ads().initialized());
}

TEST_F(AdvertisingTest, TheOnScreenWriterKeepsTheLatestLines) {
    for (int i = 0; i < 30; ++i) ads().screenWrite("line " + std::to_string(i));
    // Of 30 lines the first ten, 0 to 9, have dropped out. The size is asserted first because
    // front() and back() need a list that is not empty.
    ASSERT_EQ(ads().screenLines().size(), 20u);
    EXPECT_EQ(ads().screenLines().front(), "line 10");
    EXPECT_EQ(ads().screenLines().back(), "line 29");
}

TEST_F(AdvertisingTest, AFaultyConfigurationIsRefusedWithItsPlace) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Places are written as paths into the JSON, with list entries counted from 0, so
    // "/interstitial/1" is the second name, "Nobody".
    const Case cases[] = {
        {R"({"networks": {"AdMob": {}}, "popups": []})", ": /popups: unknown key \"popups\""},
        {R"({"banner": []})", ": /: the networks are an object of names"},
        {R"({"networks": {"AdMob": true}})", ": /networks/AdMob: expected an object"},
        {R"({"networks": {"AdMob": {"video": true}}})", ": /networks/AdMob/video: unknown key \"video\""},
        {R"({"networks": {"AdMob": {"banner": 1}}})", ": /networks/AdMob/banner: whether it has one ready"},
        {R"({"networks": {"AdMob": {}}, "interstitial": ["AdMob", "Nobody"]})", ": /interstitial/1: no network \"Nobody\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rl::test::TempFolder folder;
        folder.write("ads.json", c.text);
        try {
            ads().configureFromFolder(folder.dir());
            // Reached only if the faulty file was taken without a LoadError.
            ADD_FAILURE() << "accepted";
        } catch (const rl::LoadError& e) {
            // Searches within the message rather than comparing all of it, since the text expected
            // here is only the place and the reason.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace

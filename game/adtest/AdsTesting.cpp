/*
 * Turns each button press of a test screen into a call on the one shared advertising layer. The
 * general buttons go to the layer itself, while the per-network ones pass a fixed index to
 * bannerAt, interstitialAt or rewardedAt, which look the network up and call it directly. Rewarded
 * and per-network interstitial calls hand over a callback that leads back here when the
 * advertisement closes. Consent is recorded before the layer is initialised.
 */
#include "game/adtest/AdsTesting.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/scene/register.h"
#include "kits/advertising/advertising.h"

namespace {

ads::Advertising& layer() { return ads::Advertising::instance(); }

// The network at `place` of a list, or null (with one log line) when the list is shorter.
ads::Network* at(const std::vector<ads::Network*>& list, int place, const char* which) {
    // The place must be zero or more, as only the upper end is checked; the buttons pass 0 to 5.
    // With three networks in the list, place 2 is returned and place 3 falls through to the
    // warning.
    if (place < static_cast<int>(list.size())) return list[static_cast<std::size_t>(place)];
    rl::Log::warn("advertising console: the {} list has no network at place {}", which, place);
    return nullptr;
}

// Written to the log, then to the layer's on-screen writer.
void report(const std::string& line) {
    // The line is passed as an argument, not as the format, so braces in an advertiser's name
    // print as they are.
    rl::Log::info("{}", line);
    layer().screenWrite(line);
}

}  // namespace

void AdsTesting::start() {
    // The consent buttons start the layer themselves when there is no answer yet.
    if (layer().consentWasSet()) layer().initialize();
}

// The answer is set first so that initialize already finds it. If start has initialised the layer,
// this calls initialize again.
void AdsTesting::SetUserConsent() {
    layer().setUserConsent(true);
    layer().initialize();
}

// Differs from SetUserConsent only in the answer: the layer is started after a refusal too.
void AdsTesting::SetRandomConsent() {
    layer().setUserConsent(false);
    layer().initialize();
}

void AdsTesting::ShowBannerAds() { layer().showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Standard); }
void AdsTesting::ShowSmartBannerAds() { layer().showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Smart); }
void AdsTesting::HideBanner() { layer().hideBanner(); }

// The layer and its networks show nothing when they have nothing ready.
void AdsTesting::ShowInterstitialAds() { layer().showInterstitial(); }
void AdsTesting::ShowRewardedVideAds() { layer().showRewardedVideo(completedCallback()); }

ads::CompletedCallback AdsTesting::completedCallback() {
    // Holds a Ref instead of a bare this, because the advertisement may close later; when get
    // gives null, the result is dropped.
    return [self = rl::Ref<AdsTesting>(this)](bool completed, const std::string& advertiser) {
        if (AdsTesting* console = self.get()) console->CompleteMethod(completed, advertiser);
    };
}

void AdsTesting::CompleteMethod(bool completed, const std::string& advertiser) {
    // The debug switch is read when the advertisement closes, not when it was shown.
    if (layer().debug) report("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
}

void AdsTesting::InterstitialClosed(const std::string& advertiser) {
    if (layer().debug) report("Interstitial closed from: " + advertiser + " -> Resume Game ");
}

void AdsTesting::bannerAt(int place) {
    if (ads::Network* n = at(layer().bannerNetworks(), place, "banner")) n->showBanner(ads::BannerPosition::Bottom, ads::BannerSize::Standard);
}

void AdsTesting::interstitialAt(int place) {
    if (ads::Network* n = at(layer().interstitialNetworks(), place, "interstitial"))
        n->showInterstitial([self = rl::Ref<AdsTesting>(this)](const std::string& advertiser) {
            if (AdsTesting* console = self.get()) console->InterstitialClosed(advertiser);
        });
}

void AdsTesting::rewardedAt(int place) {
    if (ads::Network* n = at(layer().rewardedNetworks(), place, "rewarded")) n->showRewardedVideo(completedCallback());
}

// The places the buttons address; Chartboost's two share place 1 with the vendor's network.
void AdsTesting::AdmobBannerAds() { bannerAt(0); }
// The index alone picks the network and its identity is not checked, so reordering a list changes
// which network a button reaches.
void AdsTesting::VendorBannerAds() { bannerAt(1); }
void AdsTesting::HeyzapBannerAds() { bannerAt(2); }
void AdsTesting::AppLovinBannerAds() { bannerAt(3); }
void AdsTesting::AdmobInterstitialAds() { interstitialAt(0); }
void AdsTesting::VendorInterstitialAds() { interstitialAt(1); }
void AdsTesting::AdcolnyInterstitialAds() { interstitialAt(2); }
// Places belong to their own list: Heyzap is 2 among banners but 3 here, after AdColony.
void AdsTesting::HeyzapInterstitialAds() { interstitialAt(3); }
void AdsTesting::ApplovinInterstitialAds() { interstitialAt(4); }
void AdsTesting::VungleInterstitialAds() { interstitialAt(5); }
void AdsTesting::CharboostInterstitialAds() { interstitialAt(1); }
void AdsTesting::AdmobRewardedVideAds() { rewardedAt(0); }
void AdsTesting::VendorRewardedVideAds() { rewardedAt(1); }
void AdsTesting::AdcolnyRewardedVideAds() { rewardedAt(2); }
void AdsTesting::HeyzapRewardedVideAds() { rewardedAt(3); }
void AdsTesting::ApplovinRewardedVideAds() { rewardedAt(4); }
void AdsTesting::VungleRewardedVideAds() { rewardedAt(5); }
void AdsTesting::ChartboostRewardedVideAds() { rewardedAt(1); }

// InterstitialClosed is registered as well as called from interstitialAt's callback;
// CompleteMethod is not registered and is reached through completedCallback.
RL_COMPONENT(AdsTesting,
             RL_OPERATIONS(SetUserConsent, SetRandomConsent, ShowBannerAds, ShowSmartBannerAds, HideBanner, ShowInterstitialAds,
                           ShowRewardedVideAds, InterstitialClosed, AdmobBannerAds, VendorBannerAds, HeyzapBannerAds,
                           AppLovinBannerAds, AdmobInterstitialAds, VendorInterstitialAds, AdcolnyInterstitialAds,
                           HeyzapInterstitialAds, ApplovinInterstitialAds, VungleInterstitialAds, CharboostInterstitialAds,
                           AdmobRewardedVideAds, VendorRewardedVideAds, AdcolnyRewardedVideAds, HeyzapRewardedVideAds,
                           ApplovinRewardedVideAds, VungleRewardedVideAds, ChartboostRewardedVideAds))

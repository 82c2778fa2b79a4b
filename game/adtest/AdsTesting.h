#pragma once
// The advertising test console: a developer screen whose buttons call every operation of the
// advertising mediation layer, through its mediation and on one network at a time. Each button
// is bound to one operation here; the console keeps no state of its own. What closed
// advertisements report goes to the log and the layer's on-screen writer, only while the
// layer's debug switch is on.
//
// The per-network buttons address a place in one of the layer's three lists; a network there
// shows its advertisement only when it has one ready, and a list too short for the place does
// nothing (one log line says so).
#include <string>

#include "engine/scene/component.h"
#include "kits/advertising/advertising.h"

class AdsTesting : public rl::Component {
public:
    void start() override;

    void SetUserConsent();
    void SetRandomConsent();  // records a refusal, never a random answer
    void ShowBannerAds();
    void ShowSmartBannerAds();
    void HideBanner();
    void ShowInterstitialAds();
    void ShowRewardedVideAds();

    // The callbacks of closed advertisements.
    void CompleteMethod(bool completed, const std::string& advertiser);
    void InterstitialClosed(const std::string& advertiser);

    void AdmobBannerAds();
    void VendorBannerAds();
    void HeyzapBannerAds();
    void AppLovinBannerAds();
    void AdmobInterstitialAds();
    void VendorInterstitialAds();
    void AdcolnyInterstitialAds();
    void HeyzapInterstitialAds();
    void ApplovinInterstitialAds();
    void VungleInterstitialAds();
    void CharboostInterstitialAds();
    void AdmobRewardedVideAds();
    void VendorRewardedVideAds();
    void AdcolnyRewardedVideAds();
    void HeyzapRewardedVideAds();
    void ApplovinRewardedVideAds();
    void VungleRewardedVideAds();
    void ChartboostRewardedVideAds();

private:
    void bannerAt(int place);
    void interstitialAt(int place);
    void rewardedAt(int place);
    ads::CompletedCallback completedCallback();
};

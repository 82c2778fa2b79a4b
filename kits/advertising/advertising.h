#pragma once
// Full-screen advertisements. Until the simulated mediation layer arrives this is a stand-in
// whose readiness tests and the headless runner set by hand.
namespace ads {

class Advertising {
public:
    static bool isInterstitialReady();
    // Shows the ready advertisement without a completion callback: play goes on at once and
    // nothing waits for it to close. Does nothing when none is ready.
    static void showInterstitial();

    // Stand-in controls.
    static void setInterstitialReady(bool ready);
    static int interstitialsShown();
    static void reset();

private:
    static inline bool ready_ = false;
    static inline int shown_ = 0;
};

}  // namespace ads

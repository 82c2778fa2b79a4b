#include "kits/advertising/advertising.h"

#include "engine/base/log.h"

namespace ads {

bool Advertising::isInterstitialReady() { return ready_; }

void Advertising::showInterstitial() {
    if (!ready_) return;
    ++shown_;
    rl::Log::info("interstitial shown");
}

void Advertising::setInterstitialReady(bool ready) { ready_ = ready; }
int Advertising::interstitialsShown() { return shown_; }

void Advertising::reset() {
    ready_ = false;
    shown_ = 0;
}

}  // namespace ads

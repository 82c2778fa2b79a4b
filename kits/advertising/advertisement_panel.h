#pragma once
// What the simulated advertisements look like: our own house advertisement for the game,
// built from the retained interface in the active scene while one shows, so the window draws
// it like any canvas and a finger (or a headless script's touch) closes it.
//
//   interstitial  a dark full-screen panel that takes every touch, the game's name and a line
//                 about it, the network that "served" it, "Close in N" during the countdown,
//                 then a close button
//   rewarded      the same panel with "Reward in N" and a skip button from the start
//   banner        a strip across the bottom (or top) of the reference layout
#include "engine/scene/component.h"

namespace rl {
class Scene;
}

namespace ads {

// Sits on the panel's root; its close button runs "CloseAdvertisement" here.
class AdvertisementPanel : public rl::Component {
public:
    int serial = 0;  // the advertisement it shows (the layer's serial), or the banner
    void frame() override { refresh(); }
    // The countdown line and the close button follow the layer.
    void refresh();
    void CloseAdvertisement();
};

// Makes the active scene show what the layer shows: panels made when an advertisement comes
// up (also in a scene loaded while one is up), removed when it ends.
void present(rl::Scene& scene);

}  // namespace ads

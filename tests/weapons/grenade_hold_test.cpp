// Holding the grenade button: each grenade taken from the count leaves the hand.
#include <algorithm>

#include "weapon_fixture.h"

namespace {

using GrenadeHoldTest = WeaponFixture;

TEST_F(GrenadeHoldTest, HoldingTheButtonWithThreeGrenadesThrowsAllThree) {
    ready();
    inventory().grenades = 3;
    hold("ThrowGrenade");
    int launched = 0;
    int inFlight = 0;
    // Held for five seconds, then let go while the last throw plays out. A new grenade in the
    // scene is a launch (each lasts longer than the gap between two launches).
    for (int k = 0; k < 7 * 60; ++k) {
        if (k == 5 * 60) hold("ThrowGrenade", false);
        frames(1);
        const int now = count("Grenade(Clone)");
        launched += std::max(0, now - inFlight);
        inFlight = now;
    }
    EXPECT_EQ(inventory().grenades, 0);
    EXPECT_EQ(launched, 3) << "every grenade taken was thrown";
}

}  // namespace

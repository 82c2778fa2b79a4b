// Holding the grenade button: each grenade taken from the count leaves the hand.
#include <algorithm>
#include <memory>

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

// With a throw clip shorter than a second the rig is put away before the next throw could
// start, so only the one-second gap spaces the throws: at any frame rate the next throw comes
// in the first frame more than 1 s of game time after the last (exactly 1 s later is refused).
TEST_F(GrenadeHoldTest, HeldWithSeveralGrenadesTheThrowsComeJustOverASecondApart) {
    struct Case {
        float fps;
        int gap;  // frames between two throws; 0 when float rounding leaves it one frame either way
    };
    const Case cases[] = {{32, 33}, {128, 129}, {30, 0}, {120, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fps << " fps");
        TearDown();
        SetUp();
        const float dt = 1.0f / c.fps;
        const auto run = [&](float s) {
            for (int i = 0; i < static_cast<int>(s * c.fps + 0.5f); ++i) engine().step(dt);
        };
        // As ready(), at this frame rate.
        run(0.75f);
        inventory().switchTo(0);
        run(1.35f);
        rl::SceneObject* rig = nullptr;
        engine().scene().forEachObject([&](rl::SceneObject& o) {
            if (o.name() == "GrenadeThrower") rig = &o;
        });
        ASSERT_NE(rig, nullptr);
        auto& clips = rig->getComponent<rl::ClipAnimation>()->clips;
        ASSERT_EQ(clips.size(), 1u);
        auto shortThrow = std::make_shared<rl::AnimationClip>(*clips[0]);
        shortThrow->length = 0.5f;
        clips = {shortThrow};

        inventory().grenades = 4;
        hold("ThrowGrenade");
        std::vector<int> throws;
        std::vector<double> at;
        for (int f = 0; f < static_cast<int>(4.5f * c.fps); ++f) {
            const int before = inventory().grenades;
            engine().step(dt);
            if (inventory().grenades < before) {
                throws.push_back(f);
                at.push_back(rl::gameClock().timePrecise());
            }
        }
        hold("ThrowGrenade", false);
        ASSERT_EQ(throws.size(), 4u) << "one a second, until none is left";
        for (std::size_t i = 1; i < throws.size(); ++i) {
            SCOPED_TRACE(i);
            if (c.gap) {
                EXPECT_EQ(throws[i] - throws[i - 1], c.gap);
            }
            EXPECT_GT(at[i] - at[i - 1], 1.0);
            EXPECT_LE(at[i] - at[i - 1], 1.0 + dt + 1e-6);
        }
        EXPECT_EQ(inventory().grenades, 0);
    }
}

}  // namespace

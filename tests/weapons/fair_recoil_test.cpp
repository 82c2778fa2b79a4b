// A shot's kick of the view at 30, 60 and 120 frames a second: the same kick on the shot's
// frame, the same share left a tenth of a second on, and all of it given back soon after.
#include "game/player/look.h"
#include "weapon_fixture.h"

namespace {

class FairRecoilTest : public WeaponFixture {
protected:
    GunShooter& sniperRifle() { return *find("Player/Camera/Gunspring/SniperRifle")->getComponent<SniperShooter>(); }
    camerarotate& look(GunShooter& gun) { return *gun.recoilCamera->getComponent<camerarotate>(); }
    void step(float seconds, int fps) {
        const int n = static_cast<int>(seconds * static_cast<float>(fps) + 0.5f);
        for (int k = 0; k < n; ++k) engine().step(1.0f / static_cast<float>(fps));
    }
};

// What one shot kicked at 60 frames a second: recoil × 20 × 1/60 degrees (2.67 for the sniper
// rifle's 8), which 30 frames a second doubled and 120 halved.
TEST_F(FairRecoilTest, AShotKicksTheViewTheSameAtAnyFrameRateAndTheKickEasesBack) {
    for (const bool sniper : {true, false}) {
        float leftAt60 = -1;
        for (const int fps : {60, 30, 120}) {
            SCOPED_TRACE(::testing::Message() << (sniper ? "sniper rifle" : "rifle") << " at " << fps << " frames a second");
            TearDown();  // a fresh engine and range for each row
            SetUp();
            frames(45);  // the sniper rifle is drawn first
            if (!sniper) ready();
            GunShooter& gun = sniper ? sniperRifle() : static_cast<GunShooter&>(rifle());
            camerarotate& view = look(gun);
            const float before = view.rotationY;
            const float kick = gun.recoil * 20.0f / 60.0f;

            hold("Fire1");
            step(1.0f / static_cast<float>(fps), fps);
            hold("Fire1", false);
            EXPECT_NEAR(view.rotationY - before, kick, 0.02f) << "the whole kick on the shot's frame";

            step(0.1f, fps);
            const float left = view.rotationY - before;
            EXPECT_GT(left, 0.1f * kick) << "eased back, not snapped";
            EXPECT_LT(left, 0.5f * kick);
            // The same share at every frame rate, within a hundredth of a degree.
            if (fps == 60) leftAt60 = left;
            else EXPECT_NEAR(left, leftAt60, 0.01f);

            step(0.5f, fps);
            EXPECT_NEAR(view.rotationY, before, 0.02f) << "back where the player aimed";
        }
    }
}

}  // namespace

// The sniper rifle: the aim toggle, when a shot also launches a sniper bullet and where it
// flies, and the knife.
#include "game/core/tags.h"
#include "weapon_fixture.h"

namespace {

class SniperRifleTest : public WeaponFixture {
protected:
    void SetUp() override {
        WeaponFixture::SetUp();
        frames(45);  // drawn first; its ready clip plays out
    }
    SniperShooter& gun() { return *find("Player/Camera/Gunspring/SniperRifle")->getComponent<SniperShooter>(); }
    rl::SceneObject& model() { return *find("Player/Camera/Gunspring/SniperRifle"); }
    void soldiers(int n) {
        for (int i = 0; i < n; ++i) target("Soldier" + std::to_string(i), "Terrorist", 40, {0.5f, 0.5f, 0.5f}).setPosition({5.0f + i, 0.5f, 40});
    }
    void fireOnce() {
        hold("Fire1");
        frames(1);
        hold("Fire1", false);
    }
};

TEST_F(SniperRifleTest, EachAimPressFlipsTheSharedFlagAndTheRifleSitsExactlyAtItsAim) {
    press("Aim");
    EXPECT_TRUE(PlayerValues::aimed);
    EXPECT_EQ(model().localPosition(), gun().aimposition);
    EXPECT_FLOAT_EQ(gun().spread(), gun().spreadAim);
    // Held on, it flipped once.
    hold("Aim");
    frames(10);
    hold("Aim", false);
    EXPECT_FALSE(PlayerValues::aimed);
    frames(2);
    press("Aim");
    press("Aim");
    EXPECT_FALSE(PlayerValues::aimed) << "two presses: unaimed";
    // During a reload too.
    gun().currentammo = 1;
    press("Reload");
    ASSERT_TRUE(gun().isReloading());
    press("Aim");
    EXPECT_TRUE(PlayerValues::aimed);
    EXPECT_EQ(model().localPosition(), gun().aimposition);
}

TEST_F(SniperRifleTest, ABulletFliesWithTheLastSoldiersOrWhileVehiclesOrTowersAreCounted) {
    struct Case {
        const char* name;
        int soldiers, vehicles, towers;
        bool bullet;
    };
    const Case cases[] = {
        {"three soldiers, nothing else", 3, 0, 0, false},
        {"a vehicle counted", 3, 1, 0, true},
        {"a tower counted", 3, 0, 1, true},
        {"one soldier left", 1, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        soldiers(c.soldiers);
        LevelLogic::enemyVehicleInScene = c.vehicles;
        LevelLogic::towerTerroristInScene = c.towers;
        EXPECT_EQ(SniperShooter::launchesBullet(), c.bullet);
        rl::LogCapture log;
        fireOnce();
        EXPECT_EQ(count("SniperBullet(Clone)"), c.bullet ? 1 : 0);
        EXPECT_EQ(log.count("Bullet Instantiate"), c.bullet ? 1 : 0);
    }
}

TEST_F(SniperRifleTest, WithoutSpreadOrOffsetTheBulletFliesAlongTheScopeAndGoesAfterItsLifetime) {
    soldiers(1);
    const rl::SceneObject& scope = *find("Player/Camera/ScopeCamera");
    // Followed from the frame it was fired in.
    rl::SceneObject* bullet = nullptr;
    fireOnce();
    engine().scene().forEachObject([&](rl::SceneObject& o) {
        if (o.name() == "SniperBullet(Clone)") bullet = &o;
    });
    ASSERT_NE(bullet, nullptr);
    EXPECT_LT(glm::length(bullet->forward() - scope.forward()), 1e-4f);
    seconds(gun().LifeTimeBullet + 0.1f);
    EXPECT_EQ(count("SniperBullet(Clone)"), 0);
}

TEST_F(SniperRifleTest, MeleeShowsTheKnifeForTheLengthOfItsAttackOnly) {
    hold("Melee");
    frames(1);
    EXPECT_NE(find("Player/Camera/Knife"), nullptr);
    EXPECT_TRUE(gun().retracted());
    frames(10);  // held on: the knife is already out
    hold("Melee", false);
    seconds(0.3f);
    EXPECT_NE(find("Player/Camera/Knife"), nullptr);
    seconds(0.15f);
    EXPECT_EQ(find("Player/Camera/Knife"), nullptr) << "knifeAttack lasts 0.6 s";
    EXPECT_FALSE(gun().retracted());
}

// Raising the scope while running is refused, not put off until the run ends; a scope raised
// before the run gives way to the run pose and the wide view while it lasts, and is back at
// once when it ends.
TEST_F(SniperRifleTest, AnAimPressWhileRunningIsRefusedAndARaisedScopeWaitsOutTheRun) {
    for (const bool aimedBefore : {false, true}) {
        SCOPED_TRACE(aimedBefore ? "scope raised before the run" : "scope down before the run");
        TearDown();
        SetUp();
        const rl::Camera& view = *rl::Camera::main();
        const rl::Camera& weaponView = *find("Player/Camera/WeaponCamera")->getComponent<rl::Camera>();
        if (aimedBefore) press("Aim");
        frames(240);
        ASSERT_EQ(PlayerValues::aimed, aimedBefore);
        ASSERT_NEAR(view.fieldOfView, aimedBefore ? gun().aimFOV : gun().normalFOV, 0.5f);
        // As the body sets it while "Fire2" runs the player (kept still here, so it stays set).
        body().setEnabled(false);
        body().running = true;
        press("Aim");
        EXPECT_EQ(PlayerValues::aimed, aimedBefore) << "the press while running changes nothing";
        frames(240);
        EXPECT_EQ(PlayerValues::aimed, aimedBefore);
        EXPECT_LT(glm::length(model().localPosition() - gun().runposition), 1e-3f);
        EXPECT_NEAR(view.fieldOfView, gun().normalFOV, 0.5f) << "no scope view while running";
        EXPECT_NEAR(weaponView.fieldOfView, gun().weaponnormalFOV, 0.5f);
        body().running = false;
        frames(1);
        EXPECT_EQ(PlayerValues::aimed, aimedBefore) << "the refused press is not taken up after the run";
        if (aimedBefore) {
            EXPECT_EQ(model().localPosition(), gun().aimposition);
            EXPECT_FLOAT_EQ(gun().spread(), gun().spreadAim);
        } else {
            EXPECT_NE(model().localPosition(), gun().aimposition);
            EXPECT_FLOAT_EQ(gun().spread(), gun().spreadNormal);
        }
    }
}

}  // namespace

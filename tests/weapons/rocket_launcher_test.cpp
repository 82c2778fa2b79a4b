// The rocket launcher in the player's rig, brought out as the heads-up display does (sniper
// rifle hidden, launcher shown), on a yard with a wall 40 m ahead, a soldier near the spot the
// rockets strike and one well outside the blast.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../game/level_fixture.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "game/core/player_values.h"
#include "game/effects/DamageEnemy.h"
#include "game/effects/rocket.h"
#include "game/level/LevelLogic.h"
#include "game/player/RocketLauncher.h"
#include "game/player/look.h"
#include "kits/weapons/weapon_inventory.h"

namespace {

class RocketLauncherTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        PlayerValues::resetForNewRun();
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "weapons" / "rocket_yard.json");
        ASSERT_NE(find("Player"), nullptr);
    }

    rl::SceneObject* find(const std::string& path) { return engine().scene().find(path); }
    rl::SceneObject& gunspring() { return *find("Player/Camera/Gunspring"); }
    rl::SceneObject& launcherObject() { return *gunspring().findChild("RocketLauncher"); }
    RocketLauncher& launcher() { return *launcherObject().getComponent<RocketLauncher>(); }
    WeaponInventory& inventory() { return *find("Player")->getComponent<WeaponInventory>(); }
    camerarotate& look() { return *find("Player/Camera")->getComponent<camerarotate>(); }

    void step(int fps, float seconds) {
        const int n = static_cast<int>(std::lround(seconds * fps));
        for (int i = 0; i < n; ++i) engine().step(1.0f / static_cast<float>(fps));
    }
    // The launcher out in place of the sniper rifle, raised and ready.
    void bringOut(int fps = 60) {
        step(fps, 0.5f);
        gunspring().findChild("SniperRifle")->setActive(false);
        launcherObject().setActive(true);
        step(fps, 0.6f);
        ASSERT_TRUE(launcher().raised());
    }
    // Looks at `target` (the player faces +Z) and holds "Fire1" for one frame.
    void fireAt(rl::Vec3 target, int fps = 60) {
        const rl::Vec3 eye = find("Player/Camera")->position();
        const float pitch = std::atan2(target.y - eye.y, target.z - eye.z) * rl::kRadToDeg;
        look().rotationY = pitch;
        step(fps, 0.1f);  // the camera takes the new pitch
        engine().input().setButton(rl::Name("Fire1"), true);
        engine().step(1.0f / static_cast<float>(fps));
        engine().input().setButton(rl::Name("Fire1"), false);
    }
    int count(const std::string& name) {
        int n = 0;
        engine().scene().forEachObject([&](rl::SceneObject& o) { n += o.name() == name && o.activeInHierarchy(); });
        return n;
    }
    // Where the last blast was left, once one was.
    bool blastAt(rl::Vec3& where) {
        bool found = false;
        engine().scene().forEachObject([&](rl::SceneObject& o) {
            if (o.name() == "Explosion(Clone)") {
                where = o.position();
                found = true;
            }
        });
        return found;
    }
    rl::SceneObject& vehicle(const char* prefab, rl::Vec3 at) {
        rl::SceneObject& v = engine().scene().instantiate(*engine().content().prefab(prefab), at, rl::fromEuler(0, 90, 0),
                                                          find("Enemies"));
        step(60, 0.5f);  // settles on its wheels
        return v;
    }
};

// The rocket leaves the tube, flies and bursts on the wall at the same spot whatever the frame
// rate (30 fps moves it 1.5 m a frame, through a wall 0.2 m thick if it were not swept); its
// smoke puffs lie at fixed spacing, so there are as many at every rate.
TEST_F(RocketLauncherTest, BurstsOnTheWallAtTheSameSpotAtAnyFrameRate) {
    struct Flight {
        rl::Vec3 blast{0.0f};
        int puffs = 0;
    };
    auto fly = [&](int fps) {
        engine().loadSceneFile(std::filesystem::path(RIDGELINE_TEST_SCENES) / "weapons" / "rocket_yard.json");
        bringOut(fps);
        fireAt({0, 1.6f, 40}, fps);
        Flight f;
        if (!launcher().lastRocket()) {
            ADD_FAILURE() << "no rocket at " << fps << " fps";
            return f;
        }
        const rl::ObjectRef rocket(launcher().lastRocket());
        engine().step(1.0f / static_cast<float>(fps));
        if (rocket) {
            EXPECT_NEAR(glm::length(rocket->getComponent<Rocket>()->velocity()), 45, 0.5f);
        }
        for (int i = 0; i < 2 * fps && !blastAt(f.blast); ++i) {
            engine().step(1.0f / static_cast<float>(fps));
            f.puffs = std::max(f.puffs, count("Smoke(Clone)"));
        }
        EXPECT_TRUE(blastAt(f.blast)) << "no blast at " << fps << " fps";
        return f;
    };
    const Flight at60 = fly(60);
    // The wall's near face, 40 m off, about a metre and a half up after a little drop.
    EXPECT_NEAR(at60.blast.z, 39.9f, 0.01f);
    EXPECT_LT(at60.blast.y, 1.6f);
    EXPECT_GT(at60.blast.y, 0.8f);
    EXPECT_GT(at60.puffs, 20);
    for (int fps : {30, 120}) {
        const Flight f = fly(fps);
        EXPECT_LT(glm::length(f.blast - at60.blast), 0.03f) << fps << " fps";
        EXPECT_NEAR(f.puffs, at60.puffs, 1) << fps << " fps";
    }
}

TEST_F(RocketLauncherTest, BlastKillsTheSoldierInReachAndSparesTheOneOutside) {
    LevelLogic::enemyTerroristInScene = 2;
    bringOut();
    fireAt({0, 1.6f, 40});
    step(60, 1.5f);
    EXPECT_EQ(find("SoldierNear"), nullptr) << "a soldier 2.5 m from the blast takes 100 and dies";
    ASSERT_NE(find("SoldierFar"), nullptr);
    EXPECT_EQ(find("SoldierFar")->getComponent<DamageEnemy>()->HP, 100);
    EXPECT_EQ(LevelLogic::enemyTerroristInScene, 1);
}

struct ArmourCase {
    const char* prefab;
    int rockets;
};

class RocketArmour : public RocketLauncherTest, public ::testing::WithParamInterface<ArmourCase> {};

// A vehicle struck is counted off once when its armour gives, wrecked through its barrel, and
// leaves the enemies' group; later rockets into the wreck count nothing.
TEST_P(RocketArmour, VehicleIsCountedOffOnceWhenItsArmourGives) {
    const ArmourCase c = GetParam();
    LevelLogic::enemyVehicleInScene = 1;
    rl::SceneObject& v = vehicle(c.prefab, {0, 0, 18});
    const rl::ObjectRef target(&v);
    bringOut();
    for (int shot = 1; shot <= c.rockets + 1; ++shot) {
        launcher().ammo = 9;
        fireAt(v.position() + rl::Vec3(0, 0.9f, 0));
        step(60, 0.8f);
        ASSERT_TRUE(target) << "the wreck stays";
        const bool wrecked = shot >= c.rockets;
        EXPECT_EQ(LevelLogic::enemyVehicleInScene, wrecked ? 0 : 1) << c.prefab << ", rocket " << shot;
        EXPECT_EQ(v.compareTag(rl::Name("Vehicle")), !wrecked) << c.prefab << ", rocket " << shot;
        EXPECT_EQ(v.parent() == nullptr, wrecked) << c.prefab << ", rocket " << shot;
        step(60, 2.2f);  // the next rocket is in
    }
    EXPECT_TRUE(find("Enemies")->children().empty());
}

INSTANTIATE_TEST_SUITE_P(Vehicles, RocketArmour,
                         ::testing::Values(ArmourCase{"EnemyJeep", 1}, ArmourCase{"EnemyTank", 2}),
                         [](const ::testing::TestParamInfo<ArmourCase>& p) { return std::string(p.param.prefab); });

TEST_F(RocketLauncherTest, BlastInReachWrecksAJeepItDidNotStrike) {
    LevelLogic::enemyVehicleInScene = 1;
    rl::SceneObject& jeep = vehicle("EnemyJeep", {4, 0, 37});
    bringOut();
    fireAt({0, 1.6f, 40});
    step(60, 1.5f);
    EXPECT_EQ(LevelLogic::enemyVehicleInScene, 0);
    EXPECT_FALSE(jeep.compareTag(rl::Name("Vehicle")));
}

// One in the tube: a launch empties it, the reload (no switching meanwhile) fills it from the
// reserve half-way through, and the heads-up display shows the launcher's counts while it is
// out and the rifle's again once it is put away.
TEST_F(RocketLauncherTest, ReloadCycleTakesOneFromTheReserve) {
    step(60, 0.5f);
    const int sniperReserve = inventory().ammoCount(inventory().currentWeapon);
    bringOut();
    EXPECT_EQ(launcher().tubeSize(), 1);
    EXPECT_EQ(launcher().currentammo, 1);
    EXPECT_EQ(inventory().ammoCount(inventory().currentWeapon), 4);
    fireAt({0, 1.6f, 40});
    EXPECT_EQ(launcher().currentammo, 0);
    EXPECT_GT(launcher().kickLeft(), 0) << "the launch kicks the view";
    step(60, RocketLauncher::kLaunchRecover + 0.1f);
    EXPECT_TRUE(launcher().isReloading());
    EXPECT_FALSE(inventory().canSwitch);
    EXPECT_EQ(inventory().clipCount, 0);
    step(60, 1.0f);
    EXPECT_EQ(launcher().currentammo, 1);
    EXPECT_EQ(launcher().ammo, 3);
    EXPECT_EQ(inventory().clipCount, 1);
    EXPECT_EQ(inventory().ammoCount(inventory().currentWeapon), 3);
    step(60, 1.0f);
    EXPECT_FALSE(launcher().isReloading());
    EXPECT_TRUE(inventory().canSwitch);

    launcherObject().setActive(false);
    EXPECT_EQ(inventory().ammoCount(inventory().currentWeapon), sniperReserve);
}

TEST_F(RocketLauncherTest, LaunchesOnlyWhenRaisedAndNothingWhenDry) {
    step(60, 0.5f);
    gunspring().findChild("SniperRifle")->setActive(false);
    launcherObject().setActive(true);
    fireAt({0, 1.6f, 40});  // still coming up
    EXPECT_EQ(launcher().currentammo, 1);
    step(60, 0.5f);
    launcher().ammo = 0;
    fireAt({0, 1.6f, 40});
    EXPECT_EQ(launcher().currentammo, 0);
    step(60, 3);
    EXPECT_FALSE(launcher().isReloading()) << "nothing left to load";
    fireAt({0, 1.6f, 40});
    EXPECT_EQ(count("Rocket(Clone)"), 0);
}

// A rocket into the sky meets nothing and is removed after its lifetime, without a blast.
TEST_F(RocketLauncherTest, RocketIntoTheSkyIsRemovedAfterItsLifetime) {
    bringOut();
    fireAt({0, 60, 40});
    step(60, 1);
    EXPECT_EQ(count("Rocket(Clone)"), 1);
    step(60, 5.5f);
    EXPECT_EQ(count("Rocket(Clone)"), 0);
    rl::Vec3 blast{0.0f};
    EXPECT_FALSE(blastAt(blast));
}

}  // namespace

namespace {

// The inventory's messages reach the launcher as they reach the guns: put away it lowers and
// cannot launch, brought out it rises again, and a pickup sets its reserve.
TEST_F(RocketLauncherTest, InventoryMessagesLowerRaiseAndRefill) {
    bringOut();
    launcherObject().broadcastMessage(rl::Name("doRetract"), {}, rl::Receiver::Optional);
    step(60, 0.5f);
    EXPECT_FALSE(launcher().raised());
    fireAt({0, 1.6f, 40});
    EXPECT_EQ(launcher().currentammo, 1) << "a lowered launcher does not launch";
    launcherObject().broadcastMessage(rl::Name("doNormal"), {}, rl::Receiver::Optional);
    step(60, 0.5f);
    EXPECT_TRUE(launcher().raised());
    launcherObject().broadcastMessage(rl::Name("pickAmmo"), 7, rl::Receiver::Optional);
    EXPECT_EQ(launcher().ammo, 7);
}

}  // namespace

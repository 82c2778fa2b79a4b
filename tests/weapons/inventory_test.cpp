// The weapon inventory: switching, the reserve counts and the display, pickups.
#include "kits/weapons/rigs.h"
#include "weapon_fixture.h"

namespace {

using InventoryTest = WeaponFixture;

// A gun that is put away is not found at its path, so the tests read a null result as "not drawn".
const char* kRifle = "Player/Camera/Gunspring/Rifle";
const char* kSniper = "Player/Camera/Gunspring/SniperRifle";

TEST_F(InventoryTest, SwitchingPutsTheGunAwayHalfASecondAfterRetractingAndBringsTheNextOneOut) {
    ready();
    auto& rifleClips = *find(kRifle)->getComponent<rl::ClipAnimation>();
    inventory().SwitchWeapon();
    frames(1);
    EXPECT_TRUE(rifleClips.isPlaying(rl::Name("RifleHide"))) << "told \"doRetract\"";
    // Together with the frame before, this stops at about 0.47 s, just short of the half second;
    // the next 0.1 s passes it.
    seconds(0.45f);
    EXPECT_NE(find(kRifle), nullptr);
    EXPECT_EQ(find(kSniper), nullptr);
    seconds(0.1f);
    EXPECT_EQ(find(kRifle), nullptr);
    ASSERT_NE(find(kSniper), nullptr);
    EXPECT_EQ(inventory().currentWeapon, 1);
    frames(1);
    EXPECT_TRUE(find(kSniper)->getComponent<rl::ClipAnimation>()->isPlaying(rl::Name("SniperReady")));
    // Each gun brought its own reserve the first time it came out.
    EXPECT_EQ(inventory().ammoCount(0), 120);
    EXPECT_EQ(inventory().ammoCount(1), 40);
    frames(1);
    EXPECT_EQ(find("HUD/Clip")->getComponent<rl::Text>()->text, "5");
    EXPECT_EQ(find("HUD/Ammo")->getComponent<rl::Text>()->text, "40");
}

TEST_F(InventoryTest, NoSwitchDuringAReload) {
    ready();
    // A full clip refuses to reload, so some rounds must be missing first.
    rifle().currentammo = 3;
    press("Reload");
    inventory().SwitchWeapon();
    // One second is longer than a switch takes but shorter than the 2 s reload, so weapon 0 still
    // being out shows that the switch was refused. The 1.5 s that follow carry the reload past its
    // end.
    seconds(1);
    EXPECT_EQ(inventory().currentWeapon, 0);
    EXPECT_NE(find(kRifle), nullptr);
    seconds(1.5f);
    inventory().SwitchWeapon();
    seconds(0.6f);
    EXPECT_EQ(inventory().currentWeapon, 1);
}

TEST_F(InventoryTest, AmmunitionPickedUpGoesToItsWeaponAndTheDrawnGunHearsOfIt) {
    ready();
    struct Case {
        int weapon;
        int reserveAfter;
        int gunAmmoAfter;  // the drawn rifle's own count
    };
    // The rows share one scene and build on each other: 120 + 30 gives the rifle 150, then 40 + 30
    // gives the sniper rifle 70 while the rifle keeps its 150.
    const Case cases[] = {{0, 150, 150}, {1, 70, 150}};  // the rifle is out; the sniper rifle is put away
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        rl::SceneObject& box = engine().scene().createObject("AmmoBox");
        // The box is placed on the player, so its trigger overlaps without any walking; weapon and
        // amount are set before the next frame runs.
        box.setPosition(find("Player")->position() + rl::Vec3(0, 1, 0));
        box.addComponent<rl::BoxCollider>().isTrigger = true;
        auto& pickup = box.addComponent<AmmoPickup>();
        pickup.weapon = c.weapon;
        pickup.amount = 30;
        frames(3);
        EXPECT_EQ(count("AmmoBox"), 0) << "picked up";
        EXPECT_EQ(inventory().ammoCount(c.weapon), c.reserveAfter);
        EXPECT_EQ(rifle().ammo, c.gunAmmoAfter);
    }
}

}  // namespace

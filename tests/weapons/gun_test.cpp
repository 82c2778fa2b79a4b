// The rifle: its fire rate, rounds, reloads, poses and the two points where a gun could get
// stuck (a reload cut off by putting the gun away, a dry gun refilled).
#include <cmath>

#include "weapon_fixture.h"

RL_COMPONENT(HitRecorder, RL_OPERATIONS(BulletHit, Damage))

namespace {

using GunTest = WeaponFixture;

TEST_F(GunTest, HoldingFireShootsOncePerPlaybackOfTheFireClip) {
    ready();
    CXshooter& gun = rifle();
    const float clip = 0.1f;  // RifleFire
    for (float speed : {1.1f, 0.55f}) {
        SCOPED_TRACE(speed);
        gun.fireAnimSpeed = speed;
        gun.currentammo = 30;
        std::vector<int> shots;
        hold("Fire1");
        for (int f = 0; f < 90; ++f) {
            const int before = gun.currentammo;
            frames(1);
            if (gun.currentammo < before) shots.push_back(f);
        }
        hold("Fire1", false);
        frames(30);
        // The clip runs `speed` times as fast: one playback, then the next shot.
        const int playback = static_cast<int>(std::ceil(clip / (speed / 60.0f)));
        ASSERT_GE(shots.size(), 3u);
        for (std::size_t i = 1; i < shots.size(); ++i) {
            EXPECT_GE(shots[i] - shots[i - 1], playback) << "shot " << i;
            EXPECT_LE(shots[i] - shots[i - 1], playback + 1) << "shot " << i;
        }
    }
}

TEST_F(GunTest, AnAxisAtExactlyATenthCountsAsPressed) {
    ready();
    const int before = rifle().currentammo;
    input().configureAxis(rl::Name("Fire1"), {.smoothed = false});
    input().setAxis(rl::Name("Fire1"), 0.1f);
    frames(1);
    EXPECT_EQ(rifle().currentammo, before - 1);
}

TEST_F(GunTest, TheLastRoundOfAClipStartsTheReloadOnceTheFireClipEnds) {
    ready();
    CXshooter& gun = rifle();
    gun.currentammo = 1;
    gun.ammo = 50;
    hold("Fire1");
    frames(1);
    hold("Fire1", false);
    EXPECT_EQ(gun.currentammo, 0);
    EXPECT_FALSE(gun.isReloading()) << "refused while the fire clip plays";
    frames(8);
    EXPECT_TRUE(gun.isReloading());
    frames(130);
    EXPECT_FALSE(gun.isReloading());
    EXPECT_EQ(gun.currentammo, gun.clipSize);
    EXPECT_EQ(gun.ammo, 50 - gun.clipSize);
}

TEST_F(GunTest, AReloadRefillsAtHalfTheClipAndFreesTheGunAtItsEnd) {
    // RifleReload lasts 2 s: the magazine is away and the clip refilled at 1 s, aiming, switching
    // and climbing come back at 2 s. The rounds left in the clip are dropped.
    struct Case {
        int left, reserve, clip, reserveAfter;
    };
    const Case cases[] = {{7, 100, 30, 70}, {7, 5, 5, 0}};  // the rifle holds 30
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reserve);
        TearDown();
        SetUp();
        ready();
        CXshooter& gun = rifle();
        // The magazine's object, wherever the gun model hangs (in the arms' hand).
        rl::SceneObject* magazine = gun.clipShell.get();
        ASSERT_NE(magazine, nullptr);
        gun.currentammo = c.left;
        gun.ammo = c.reserve;
        press("Reload");
        EXPECT_TRUE(gun.isReloading());
        EXPECT_FALSE(gun.canAim());
        EXPECT_FALSE(inventory().canSwitch);
        EXPECT_FALSE(magazine->activeSelf());
        seconds(0.9f);
        EXPECT_EQ(gun.currentammo, c.left) << "not refilled before half way";
        seconds(0.2f);
        EXPECT_EQ(gun.currentammo, c.clip);
        EXPECT_EQ(gun.ammo, c.reserveAfter);
        EXPECT_EQ(inventory().ammoCount(0), c.reserveAfter);
        EXPECT_TRUE(magazine->activeSelf());
        EXPECT_TRUE(gun.isReloading());
        seconds(1.0f);
        EXPECT_FALSE(gun.isReloading());
        EXPECT_TRUE(gun.canAim());
        EXPECT_TRUE(inventory().canSwitch);
    }
}

TEST_F(GunTest, ReloadDoesNothingWithAFullClipOrAnEmptyReserve) {
    ready();
    CXshooter& gun = rifle();
    press("Reload");
    EXPECT_FALSE(gun.isReloading()) << "full clip";
    gun.currentammo = 5;
    gun.ammo = 0;
    press("Reload");
    EXPECT_FALSE(gun.isReloading()) << "no reserve";
    EXPECT_EQ(gun.currentammo, 5);
}

TEST_F(GunTest, ADryGunOnlyClicksAndARefillMakesItReloadAndNeverGoBelowZero) {
    ready();
    CXshooter& gun = rifle();
    rl::AudioSource& voice = *find("Player/Camera/Gunspring/Rifle/Voice")->getComponent<rl::AudioSource>();
    gun.currentammo = 0;
    gun.ammo = 0;
    inventory().setAmmo(0);
    hold("Fire1");
    frames(1);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_EQ(voice.clip->name, "dryclick");
    frames(60);
    EXPECT_EQ(gun.currentammo, 0);
    EXPECT_FALSE(gun.canReload());

    // Ammunition for the drawn gun: the inventory tells it the new total by "pickAmmo".
    inventory().pickAmmo(0, 30);
    EXPECT_EQ(gun.ammo, 30);
    int lowest = gun.currentammo;
    for (int f = 0; f < 200; ++f) {
        frames(1);
        lowest = std::min(lowest, gun.currentammo);
    }
    hold("Fire1", false);
    EXPECT_GE(lowest, 0);
    EXPECT_GT(gun.currentammo + gun.ammo, 0) << "reloaded and firing from the refill";
    EXPECT_LT(gun.ammo, 30);
}

TEST_F(GunTest, AGunPutAwayMidReloadFinishesOrRestartsItWhenDrawnAgain) {
    // Put away (the ladder) before the refill: the whole reload runs again. After the refill:
    // the reload is simply over. Either way the gun can fire again and no round is lost.
    struct Case {
        const char* name;
        float putAwayAt;
        int clipAfterDraw;  // right after it is drawn again
    };
    const Case cases[] = {{"before the refill", 0.5f, 3}, {"after the refill", 1.5f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ready();
        CXshooter& gun = rifle();
        gun.currentammo = 3;
        gun.ammo = 50;
        press("Reload");
        seconds(c.putAwayAt);
        // As on a ladder; the body would clear the flag again in its next walking frame.
        body().setEnabled(false);
        inventory().hideWeapons = true;
        seconds(0.5f);
        EXPECT_EQ(find("Player/Camera/Gunspring/Rifle"), nullptr) << "put away";
        inventory().hideWeapons = false;
        body().setEnabled(true);
        frames(2);
        EXPECT_EQ(gun.currentammo, c.clipAfterDraw);
        seconds(2.5f);
        EXPECT_FALSE(gun.isReloading());
        EXPECT_TRUE(inventory().canSwitch);
        EXPECT_EQ(gun.currentammo, gun.clipSize);
        EXPECT_EQ(gun.ammo, 50 - gun.clipSize) << "the 3 rounds left in the clip are dropped, once";
        hold("Fire1");
        frames(2);
        hold("Fire1", false);
        EXPECT_EQ(gun.currentammo, gun.clipSize - 1);
    }
}

TEST_F(GunTest, RunningAndThrowingKeepTheGunFromFiringAndMoveItToTheirPoses) {
    ready();
    CXshooter& gun = rifle();
    rl::SceneObject& model = *find("Player/Camera/Gunspring/Rifle");
    // As the body sets it while "Fire2" runs the player (kept still here, so it stays set).
    body().setEnabled(false);
    body().running = true;
    const int before = gun.currentammo;
    hold("Fire1");
    frames(1);
    EXPECT_FALSE(gun.canFire());
    EXPECT_EQ(gun.currentammo, before);
    hold("Fire1", false);
    frames(120);
    EXPECT_LT(glm::length(model.localPosition() - gun.runposition), 1e-3f);
    EXPECT_NEAR(model.localEulerAngles().x, gun.runXrotation, 0.5f);
}

TEST_F(GunTest, AimingNarrowsTheSpreadAndZoomsBothCameras) {
    ready();
    CXshooter& gun = rifle();
    EXPECT_FLOAT_EQ(gun.spread(), gun.spreadNormal);
    hold("Aim");
    frames(1);
    EXPECT_FLOAT_EQ(gun.spread(), gun.spreadAim);
    frames(240);
    EXPECT_NEAR(rl::Camera::main()->fieldOfView, gun.aimFOV, 0.5f);
    EXPECT_NEAR(find("Player/Camera/WeaponCamera")->getComponent<rl::Camera>()->fieldOfView, gun.weaponaimFOV, 0.5f);
    EXPECT_FALSE(find("HUD/Crosshair")) << "no crosshair while aiming";
    hold("Aim", false);
    frames(240);
    EXPECT_NEAR(rl::Camera::main()->fieldOfView, gun.normalFOV, 0.5f);
    EXPECT_NE(find("HUD/Crosshair"), nullptr);
}

TEST_F(GunTest, EachShotFlashesForAShortMomentAndThrowsOutACase) {
    ready();
    CXshooter& gun = rifle();
    hold("Fire1");
    frames(1);
    hold("Fire1", false);
    EXPECT_NE(find("Player/Camera/Gunspring/Rifle/Muzzle"), nullptr);
    frames(4);
    EXPECT_EQ(find("Player/Camera/Gunspring/Rifle/Muzzle"), nullptr) << "a flash lasts 0.05 s";
    EXPECT_EQ(count("Shell(Clone)"), 1);
    // The silenced gun flashes its smoke instead.
    frames(30);
    press("Special");
    seconds(1.2f);
    ASSERT_TRUE(gun.isSilenced());
    hold("Fire1");
    frames(1);
    hold("Fire1", false);
    EXPECT_EQ(find("Player/Camera/Gunspring/Rifle/Muzzle"), nullptr);
    EXPECT_NE(find("Player/Camera/Gunspring/Rifle/SmokeMuzzle"), nullptr);
}

TEST_F(GunTest, TheSilencerGoesOnATenthAndComesOffNineTenthsIntoItsClipAndNotWhileBusy) {
    ready();
    CXshooter& gun = rifle();
    // The silencer's object, wherever the gun model hangs (in the arms' hand).
    const auto shown = [&] { return gun.silencer.get() && gun.silencer->activeInHierarchy(); };
    press("Special");
    seconds(0.05f);
    EXPECT_FALSE(shown());
    seconds(0.1f);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(gun.isSilenced());
    seconds(1.0f);
    press("Special");
    seconds(0.8f);
    EXPECT_TRUE(shown());
    seconds(0.15f);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(gun.isSilenced());
    // While the reload clip plays, "Special" changes nothing.
    seconds(0.5f);
    gun.currentammo = 5;
    press("Reload");
    press("Special");
    seconds(1.5f);
    EXPECT_FALSE(gun.isSilenced());
}

TEST_F(GunTest, AGrenadeThrowTakesOneGrenadeAtMostOncePerSecondAndRetractsTheGun) {
    ready();
    CXshooter& gun = rifle();
    const int grenades = inventory().grenades;
    hold("ThrowGrenade");
    frames(1);
    EXPECT_TRUE(gun.retracted());
    EXPECT_NE(find("Player/Camera/GrenadeThrower"), nullptr);
    EXPECT_EQ(inventory().grenades, grenades - 1);
    frames(1);
    EXPECT_FALSE(gun.canFire());
    hold("ThrowGrenade", false);
    seconds(0.5f);
    EXPECT_EQ(count("Grenade(Clone)"), 1) << "launched a little into the throw";
    seconds(0.8f);
    EXPECT_FALSE(gun.retracted()) << "the throw lasts its clip";
    EXPECT_EQ(find("Player/Camera/GrenadeThrower"), nullptr);
    // Held on: one throw a second, never with none left.
    inventory().grenades = 1;
    hold("ThrowGrenade");
    seconds(3);
    EXPECT_EQ(inventory().grenades, 0);
}

// The shot is heard through the gun's shots source: the silenced clip while the silencer is
// on, the plain one otherwise, and both ways again after taking it off.
TEST_F(GunTest, TheShotSoundIsTheSilencedClipWhileTheSilencerIsOn) {
    ready();
    CXshooter& gun = rifle();
    ASSERT_TRUE(gun.fireSound && gun.silencedfireSound);
    ASSERT_NE(gun.fireSound->name, gun.silencedfireSound->name);
    rl::AudioSource& shots = *gun.fireAudioSource;
    const bool silencedAfterEachPress[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        const bool silenced = silencedAfterEachPress[i];
        SCOPED_TRACE(silenced ? "silenced" : "plain");
        if (i > 0) {
            press("Special");
            seconds(1.2f);  // the screw clip plays out
        }
        ASSERT_EQ(gun.isSilenced(), silenced);
        shots.stop();
        shots.clip = nullptr;
        hold("Fire1");
        frames(1);
        hold("Fire1", false);
        ASSERT_NE(shots.clip, nullptr);
        EXPECT_EQ(shots.clip->name, (silenced ? gun.silencedfireSound : gun.fireSound)->name);
        EXPECT_TRUE(shots.isPlaying());
        frames(30);
    }
}

// "Aim" held into a run: the run pose and the wide view win while the run lasts (the zoom
// goes back out), and the gun aims again as soon as it ends with "Aim" still held.
TEST_F(GunTest, AimHeldIntoARunGivesWayToTheRunUntilItEnds) {
    ready();
    CXshooter& gun = rifle();
    rl::SceneObject& model = *find("Player/Camera/Gunspring/Rifle");
    const rl::Camera& view = *rl::Camera::main();
    hold("Aim");
    frames(240);
    ASSERT_NEAR(view.fieldOfView, gun.aimFOV, 0.5f);
    body().setEnabled(false);
    body().running = true;
    frames(240);
    EXPECT_LT(glm::length(model.localPosition() - gun.runposition), 1e-3f);
    EXPECT_NEAR(view.fieldOfView, gun.normalFOV, 0.5f);
    EXPECT_NEAR(find("Player/Camera/WeaponCamera")->getComponent<rl::Camera>()->fieldOfView, gun.weaponnormalFOV, 0.5f);
    body().running = false;
    frames(1);
    EXPECT_FLOAT_EQ(gun.spread(), gun.spreadAim);
    frames(240);
    EXPECT_NEAR(view.fieldOfView, gun.aimFOV, 0.5f);
    hold("Aim", false);
}

}  // namespace

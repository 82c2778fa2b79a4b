/*
 * Adds a toggled aim, a knife swing and, when the soldier rule asks for it, a bullet object from
 * the scope camera to the shared gun behaviour. The base's frame step calls afterGrenadeStep, then
 * freePose, then fire; a shot runs from its guard through bullet, kick, flash, rays and sound to
 * the round count. The aim lives in PlayerValues::aimed between frames, not in the gun.
 */
#include "game/player/SniperShooter.h"

#include "engine/base/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/interface/screen.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/player_values.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/core/soldier_rule.h"
#include "game/player/RayFirer.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/weapon_names.h"

bool SniperShooter::launchesBullet() { return soldierRule::launchesSniperBullet(); }

void SniperShooter::fire() {
    if (animationPlaying() || currentammo <= 0) return;
    // Launched before kickView() adds this shot's kick to the look.
    if (launchesBullet()) launchBullet();
    kickView();
    startSequence(flashthemuzzle());
    weaponfirer->shoot();
    shotSound(fireSound);
    fireClipAndCount();
}

void SniperShooter::launchBullet() {
    rl::Log::info("Bullet Instantiate");
    const rl::Camera& scope = *NormalCamera;
    const rl::Vec3 at = scope.screenToWorldPoint({static_cast<float>(rl::Screen::width / 2), static_cast<float>(rl::Screen::height / 2), 0});
    rl::SceneObject& bullet = rl::activeScene().instantiate(required(Bullets, *this, "Bullets"), at, scope.object().rotation());
    const int i = randomRange(-Spread, Spread);
    const int j = randomRange(-Spread, Spread);
    const int k = randomRange(-Spread, Spread);
    const rl::Vec3 deviation(Offset.x + static_cast<float>(i), Offset.y + static_cast<float>(j), static_cast<float>(k));
    // With Offset.x at 10 and i at -3, the sum of 7 shifts the forward vector by just 0.007 in x.
    bullet.setForward(scope.object().forward() + 0.001f * deviation);
    rl::activeScene().destroy(bullet, LifeTimeBullet);
}

void SniperShooter::afterGrenadeStep(const rl::Input& input) {
    // The button counts for as long as it is held, so setMelee() has useRig() ignore requests
    // while the knife is already out.
    if (input.button(inputs::Melee) && !animationPlaying()) startSequence(setMelee());
}

void SniperShooter::freePose(const rl::Input& input, float step) {
    canfire = true;
    wantedrotation = rl::kZero3;
    if (input.buttonDown(inputs::Aim) && !playercontrol->running) {
        PlayerValues::aimed = !PlayerValues::aimed;
        inaccuracy = PlayerValues::aimed ? spreadAim : spreadNormal;
        // With atOnce set the step of 0 is not used: the gun jumps to its place.
        setPose(PlayerValues::aimed ? aimposition : normalposition, 0, true);
    }
    // Then in every frame: the rifle sits exactly at its aim while the flag is set.
    aimPose(PlayerValues::aimed, step, true);
}

rl::Sequence SniperShooter::setMelee() { return useRig(meleeweapon, weapons::melee, weapons::knifeAttack, true); }

RL_COMPONENT(SniperShooter, RL_BASE(GunShooter), RL_FIELDS(meleeweapon, Bullets, LifeTimeBullet, NormalCamera, Spread, Offset),
             RL_OPERATIONS(setMelee))

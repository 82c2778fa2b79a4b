#pragma once
// The sniper rifle: built like the other guns, with four differences. Aiming is a toggle of
// the process-wide aimed flag (the rifle sits exactly at its aiming position while it is set);
// some shots also launch a sniper bullet from the scope camera — the only shots that count off
// vehicles and tower soldiers, and the only ones that harm the last soldier; "Melee" swings a
// knife rig; and there is no silencer and no kick of the gun on a shot.
//
// Which shots launch a sniper bullet is the soldier rule's to say (game/core/soldier_rule.h).
#include "game/player/gun_shooter.h"

class SniperShooter : public GunShooter {
public:
    rl::ObjectRef meleeweapon;  // the knife rig, shown only during a melee attack
    rl::PrefabRef Bullets;      // the sniper bullet
    float LifeTimeBullet = 5;
    rl::Ref<rl::Camera> NormalCamera;  // the scope camera: bullets start at its centre
    int Spread = 0;                    // random deviation, in whole steps of 0.001
    rl::Vec2 Offset{0.0f};             // fixed deviation, in steps of 0.001 (x sideways, y up)

    rl::Sequence setMelee();
    // Whether a shot now would launch a sniper bullet.
    static bool launchesBullet();

protected:
    void fire() override;
    void afterGrenadeStep(const rl::Input& input) override;
    void freePose(const rl::Input& input, float step) override;
    bool zoomOnlyWithMainCamera() const override { return true; }

private:
    void launchBullet();
};

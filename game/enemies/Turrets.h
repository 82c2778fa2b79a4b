#pragma once
// Turrets that swing between the player's aim point (the object named "Target") and a rest
// point on a fixed timetable of the game clock. They deal no damage and ignore the pause flag,
// the player's distance and line of sight.
//   TankTurret           aims about the vertical axis only for the first 2 s, then every 4 s
//                        rests 2.5 s and aims 1.5 s
//   VehicleTurretRotate  every 8 s rests 3 s, then aims 5 s with its muzzle particles on and a
//                        shot sound every 2/15 s
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"
#include "game/enemies/fire_cycle.h"
#include "game/enemies/shot_cadence.h"

class TankTurret : public rl::Component {
public:
    rl::ObjectRef returnPosition;  // rest point
    bool fireBullet = false;       // not read

    void start() override;
    void frame() override;

    // The cycle's own phase switches, run by name.
    void StopEffect() { cycle_.hold(); }
    void StartEffect() { cycle_.release(); }

    bool resting() const { return cycle_.held(); }

private:
    void restTurn();

    rl::ObjectRef followPlayer;  // "Target", found by name
    FireCycle cycle_{4, 2.5f};  // its first start: 2 s after its start step
};

class VehicleTurretRotate : public rl::Component {
public:
    rl::Ref<GunParticles> particle;
    rl::ObjectRef returnPosition;  // rest point
    rl::AudioClipRef shootSound;

    void start() override;
    void frame() override;

    void StopEffect() { cycle_.hold(); }
    void StartEffect() { cycle_.release(); }

    bool resting() const { return cycle_.held(); }

private:
    void PlayShootSound();
    void restTurn();

    rl::ObjectRef followPlayer;  // "Target", found by name
    ShotCadence shots_;
    FireCycle cycle_{8, 3};  // from the first frame
};

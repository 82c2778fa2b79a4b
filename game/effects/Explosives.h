#pragma once
// The level's explosions: the barrel that wrecks an enemy vehicle, the scenery bombardment,
// the title backdrop, the blast push of an explosion, short-lived effects, and the grenade.
// Only the grenade takes hit points from anyone, and only through "BulletHit".
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/object.h"
#include "engine/scene/sequence.h"
#include "engine/sound/audio.h"
#include "game/effects/ambient.h"

// The explosive barrel mounted on an enemy vehicle. Struck by a sniper bullet it wrecks the
// vehicle: blast, charred materials, driver and crew removed, the vehicle frozen and no longer
// tagged. It stays armed while its collider is tagged "Barrel" and the barrel exists, so a
// second hit before the barrel is gone runs the whole wreck again.
class HitBarrel : public rl::Component {
public:
    rl::AudioClipRef explosionClip;
    rl::Ref<rl::AudioSource> audioSource;
    rl::ObjectRef exposion;                     // inactive until the hit; activating it starts it
    rl::Ref<MaterialEffect> materialEffect;         // disabled until the hit: chars the barrel
    rl::Ref<MaterialEffect> vehicleMaterialEffect;  // disabled until the hit: chars the vehicle
    rl::ObjectRef vehicleDrv;       // the driver
    rl::ObjectRef enemyTerrorist;   // the soldier riding along
    float destroyBarrelTime = 0;    // seconds the barrel lasts after the hit
    rl::ObjectRef parentObject;     // the vehicle root: rigid body and tag
    rl::ObjectRef enemyPosition;    // a crew position marker with a collider
    rl::ObjectRef vehicleModel;     // the vehicle's model, with a collider

    // Called by the sniper bullet once it has counted the vehicle off; the hit is not read.
    void OnBarrelHit(const rl::RaycastHit& hit);
};

// Scenery bombardment: from 0.5 s after start and every 6 s, one blast sound and twenty
// explosions at random points of a fixed area, each removed after 4 s.
class RandomExplosion : public rl::Component {
public:
    rl::PrefabRef explosionObject;
    rl::AudioClipRef explosion;
    rl::Ref<rl::AudioSource> audioSource;

    void start() override;
    void ExplosiveInScene();  // run by name on the repeating timer
};

// The title backdrop: every 2 s two effects burst at random points, with an explosion sound at
// most once per 2 s; the title picture is drawn across the top of the screen.
class EffectInstantiate : public rl::Component {
public:
    rl::PrefabRef particleEffect;
    rl::PrefabRef LargeEffect;
    rl::AudioClipRef explosionSound;
    std::string titleTex;  // texture asset name

    void start() override;
    void gui() override;
    void RandomExplosion();  // run by name on the repeating timer

private:
    float shootDelay = 0;
    float lastExplosionTime = 0;  // the next sound needs the game time strictly past this
};

// Sits on explosion objects: at start it plays one of its blast sounds, pushes every rigid body
// in reach upwards and away, and removes the explosion `waitTime` seconds later.
class explosionForce : public rl::Component {
public:
    float radius = 5;
    float power = 200;
    float waitTime = 5;
    std::vector<rl::AudioClipRef> explodeSounds;  // the one just played moves to the front

    void start() override;

private:
    void playBlastSound();

    rl::Ref<rl::AudioSource> myaudio;
};

// Removes its object `time` seconds after it starts (0: at the end of its first frame).
class DestroyEffect : public rl::Component {
public:
    float time = 0;
    void start() override;
};

// The thrown grenade. It goes off `waitTime` seconds of game time after it starts: it leaves
// its explosion (whose own components push and clean up), is removed, and strikes with
// "BulletHit" 100 the last soldier that entered its trigger volume, wherever that soldier
// stands by then.
class Grenade : public rl::Component {
public:
    rl::PrefabRef explosion;
    float waitTime = 2;   // the fuse
    float hitpoints = 50; // lowered by "Damage"; nothing reads it, so only the fuse sets it off

    void start() override;
    void triggerEnter(rl::Collider& other) override;
    void Damage(float damage);  // reached by the message "Damage"

    rl::SceneObject* target() const { return enemyObject.get(); }

private:
    rl::Sequence fuse();
    void explode();

    rl::ObjectRef enemyObject;  // the last soldier seen entering; leaving does not clear it
};

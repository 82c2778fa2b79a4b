#pragma once
// The grenade rig, the knife rig and ammunition pickups of the weapon kit.
#include "engine/animation/clip_animation.h"
#include "engine/content/scene_file.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"
#include "engine/sound/audio.h"

class WeaponInventory;

// Shown by the gun for the length of its "throwAnim". On "throwstuff" it takes a grenade from
// the inventory, plays "throwAnim" and the throw sound, and `launchDelay` later launches a
// grenade copy from `launchPoint` with `throwVelocity` (in the launch point's axes).
class GrenadeRig : public rl::Component {
public:
    rl::PrefabRef grenade;  // has a rigid body
    rl::ObjectRef launchPoint;
    rl::Vec3 throwVelocity{0.0f, 4.0f, 12.0f};
    float launchDelay = 0.4f;
    rl::AudioClipRef throwSound;
    rl::Ref<rl::AudioSource> audioSource;

    void awake() override;
    void throwstuff();

private:
    rl::Sequence launch();
    rl::Ref<WeaponInventory> inventory_;
    rl::Ref<rl::ClipAnimation> animation_;
};

// Shown by the rifle for the length of its "knifeAttack". On "melee" it plays "knifeAttack"
// and, `strikeDelay` into it, has the firer run its melee strike step once.
class KnifeRig : public rl::Component {
public:
    rl::ObjectRef firer;  // carries the melee striker
    float strikeDelay = 0.25f;
    rl::AudioClipRef swingSound;
    rl::Ref<rl::AudioSource> audioSource;

    void awake() override;
    void melee();

private:
    rl::Sequence strike();
    rl::Ref<rl::ClipAnimation> animation_;
};

// Ammunition lying in the level: picked up by the player walking into its trigger volume.
class AmmoPickup : public rl::Component {
public:
    int weapon = 0;  // which of the inventory's weapons it is for
    int amount = 30;
    rl::AudioClipRef pickupSound;

    void triggerEnter(rl::Collider& other) override;
};

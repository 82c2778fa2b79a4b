#pragma once
// The player's body. Every frame it gathers the stick, the buttons, the heading and what the
// character controller and the ladder volume said into one movement step (player_move.h), moves
// the controller as the step wants and carries out what the step reports: the movement and
// landing sounds, the capsule's stance, the weapon and head animators, hiding the weapons and
// holding the look still on a ladder. It also eases the camera between standing and crouching
// height, shows the health, and takes "Damage" from enemies and from its own falls, writing the
// remaining hit points into LevelLogic::playerHealth.
#include <cstdint>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/interface/gui.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/sound/audio.h"
#include "game/player/player_move.h"
#include "kits/weapons/ladder_volume.h"
#include "kits/weapons/weapon_inventory.h"

class playerrotate;

// The designer fields of the movement rules are its Tuning's own (jumpHeight, gravity, ...):
// the component is its tuning, and the step reads it as it is.
class playercontroller : public rl::Component,
                         public LadderClimber,
                         public playermove::Tuning,
                         private playermove::Headroom {
public:
    rl::ObjectRef mycamera;  // its world yaw is "forward"
    rl::Ref<rl::Text> healthtext;
    std::vector<rl::AudioClipRef> hurtsounds;
    rl::Ref<rl::RawImage> painflashtexture;
    float dampTime = 2;
    rl::Ref<rl::AudioSource> myAudioSource;   // movement loops, the jump at the press
    rl::Ref<rl::AudioSource> myAudioSource2;  // leaving the ground, landing, hurt
    rl::AudioClipRef walkloop, runloop, crouchloop, climbloop;
    rl::AudioClipRef jumpclip, landclip;
    rl::ObjectRef weaponroot;
    rl::ObjectRef head;
    int mask = 0;  // layers that block standing up or crouching

    // Written at run time by others (ladder volume, weapon sequences) and by this controller.
    bool climbladder = false;
    rl::Vec3 ladderposition{0.0f};
    rl::Vec3 ladderforward{0.0f};
    rl::Vec3 climbdirection{0.0f};
    bool canclimb = true;
    bool canrun = true;
    bool running = false;
    rl::Vec3 localvelocity{0.0f};

    void awake() override;
    void start() override;
    void frame() override;
    void onDestroy() override;
    void Damage(float damage);
    void describeState(nlohmann::json& out) const override;

    void ladderChanged(bool inside, rl::Vec3 position, rl::Vec3 facing, rl::Vec3 upTheLadder) override;

    float hitPoints() const { return hitpoints; }
    // Back up to `hp` hit points (a refill); the dead stay dead.
    void restoreHealth(float hp);
    bool isDead() const { return isDie; }
    bool isCrouching() const { return movement.crouching; }

private:
    playermove::Input gatherInput(float now);
    void applyBeforeMove(const playermove::Step& step, float dt);
    void applyAfterMove(const playermove::Landing& landing);
    void playSteps(playermove::Gait gait);
    void showHealth();
    bool roomAbove() override;
    // Death: the controls let go and the view falls to the ground.
    void die();
    void fallDead(float dt);

    rl::ObjectRef reference;  // carries the camera's yaw only
    // The step's own state; canrun, canclimb and running are copied in and out around it, as
    // others read and write them between frames.
    playermove::State movement;
    float hitpoints = 100;
    bool isDie = false;
    float deadFor = 0;  // game seconds of the view's fall so far
    struct {
        float height = 0;
        rl::Quat rotation{1, 0, 0, 0};
    } fallFrom;  // the view as death found it
    float nextHurt = 0;  // unscaled time before which no hurt sound starts
    rl::Ref<rl::Animator> weaponanimator, headanimator;
    rl::Ref<rl::CharacterController> controller;
    rl::Ref<playerrotate> rotatescript;
    rl::Ref<WeaponInventory> inventory;
};

#pragma once
// The player's body. Every frame it turns stick input into walking, running, crouching,
// jumping, falling and ladder climbing on the character controller; moves the camera between
// standing and crouching height; plays the movement sounds; drives the weapon and head
// animators; shows the health; and takes "Damage" from enemies and from its own falls,
// writing the remaining hit points into LevelLogic::playerHealth.
//
//   climbing  (inside a ladder volume, airborne, allowed to climb): up or down the ladder at
//             climbspeed by the sign of "Vertical", pulled onto the ladder's axis, no gravity
//   walking   grounded: stance, jump, footsteps; airborne: gravity, air time
//             then the speed choice: run while "Fire2" is held and already moving forward
//   after either: camera height, animators, the move, landing (fall damage), the display
#include <cstdint>
#include <vector>

#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/gui.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "kits/weapons/ladder_volume.h"
#include "kits/weapons/weapon_inventory.h"

class playerrotate;

class playercontroller : public rl::Component, public LadderClimber {
public:
    rl::ObjectRef mycamera;  // its world yaw is "forward"
    float jumpHeight = 2;    // upward speed of a jump
    float jumpinterval = 1.5f;
    rl::Ref<rl::Text> healthtext;
    std::vector<rl::AudioClipRef> hurtsounds;
    rl::Ref<rl::RawImage> painflashtexture;
    float gravity = 20;
    float normalspeed = 4;
    float runspeed = 8;
    float crouchspeed = 1;
    float crouchHeight = 1;
    float normalHeight = 2;
    float camerahighposition = 1.75f;
    float cameralowposition = 0.9f;
    float dampTime = 2;
    float climbspeed = 2;
    rl::Ref<rl::AudioSource> myAudioSource;   // movement loops, the jump at the press
    rl::Ref<rl::AudioSource> myAudioSource2;  // leaving the ground, landing, hurt
    rl::AudioClipRef walkloop, runloop, crouchloop, climbloop;
    rl::AudioClipRef jumpclip, landclip;
    float falldamage = 0;
    float falltreshold = 2;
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

    void ladderChanged(bool inside, rl::Vec3 position, rl::Vec3 facing, rl::Vec3 upTheLadder) override;

    float hitPoints() const { return hitpoints; }
    bool isCrouching() const { return crouching; }

private:
    void crouchcheck();
    void climb(float dt, float v);
    void walk(float dt, float h, float v);
    void footsteps();
    void landingAndTakeOff();
    void showHealth();

    rl::ObjectRef reference;  // carries the camera's yaw only
    float nextjump = 1.2f;
    float hitpoints = 100;
    float speed = 4;
    bool crouching = false;
    bool canrun2 = true;
    float cameranextposition = 1.75f;
    float cameranewpositionY = 0;
    rl::Vec3 cameranewposition{0.0f};
    rl::Vec3 forward{0, 0, 1};
    rl::Vec3 right{0.0f};
    rl::Vec3 moveDirection{0.0f};
    rl::Vec3 targetDirection{0.0f};
    rl::Vec3 targetVelocity{0.0f};
    rl::Vec3 addVector{0.0f};
    float airTime = 0;
    bool prevGrounded = false;
    float nextcheck = 0;
    bool isDie = false;
    rl::Ref<rl::Animator> weaponanimator, headanimator;
    rl::Ref<rl::CharacterController> controller;
    rl::Ref<playerrotate> rotatescript;
    rl::Ref<WeaponInventory> inventory;
};

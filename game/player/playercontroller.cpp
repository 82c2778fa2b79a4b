#include "game/player/playercontroller.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/register.h"
#include "engine/render.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/random_range.h"
#include "game/level/LevelLogic.h"
#include "game/player/look.h"

namespace {
const rl::Name kJump{"jump"};
const rl::Name kGrounded{"grounded"};
const rl::Name kSpeed{"speed"};
}  // namespace

void playercontroller::awake() {
    reference = &rl::activeScene().createObject("PlayerHeading");
    controller = getComponent<rl::CharacterController>();
    rotatescript = getComponent<playerrotate>();
    inventory = getComponent<WeaponInventory>();
    if (rl::SceneObject* w = weaponroot.get()) weaponanimator = w->getComponent<rl::Animator>();
    if (rl::SceneObject* h = head.get()) headanimator = h->getComponent<rl::Animator>();
}

void playercontroller::onDestroy() {
    if (rl::SceneObject* r = reference.get()) rl::activeScene().destroy(*r);
}

void playercontroller::start() {
    speed = normalspeed;
    painflashtexture->crossFadeAlpha(0, 0, true);
    cameranextposition = camerahighposition;
}

void playercontroller::ladderChanged(bool inside, rl::Vec3 position, rl::Vec3 facing, rl::Vec3 upTheLadder) {
    climbladder = inside;
    if (!inside) return;
    ladderposition = position;
    ladderforward = facing;
    climbdirection = upTheLadder;
}

void playercontroller::frame() {
    const float dt = rl::gameClock().deltaTime();
    const rl::Input& input = rl::Engine::current().input();

    // Heading: the camera's yaw alone.
    reference->setEulerAngles({0, mycamera->eulerAngles().y, 0});
    forward = reference->forward();
    right = {forward.z, 0, -forward.x};

    const float h = input.axisRaw(inputs::Horizontal);
    const float v = input.axisRaw(inputs::Vertical);
    localvelocity = object().inverseTransformDirection(controller->velocity());

    if (climbladder && !controller->isGrounded() && canclimb) climb(dt, v);
    else walk(dt, h, v);

    rl::Camera* camera = rl::Camera::main();
    if (camera) cameranewpositionY = rl::lerp(camera->object().localPosition().y, cameranextposition, 4 * dt);

    const float moving = glm::length(localvelocity);
    for (rl::Animator* animator : {&*weaponanimator, &*headanimator}) {
        animator->setBool(kGrounded, controller->isGrounded());
        animator->setFloat(kSpeed, moving, dampTime, 0.1f);
    }

    if (camera) {
        const rl::Vec3 local = camera->object().localPosition();
        cameranewposition = {local.x, cameranewpositionY, local.z};
        camera->object().setLocalPosition(cameranewposition);
    }

    controller->move(moveDirection * dt);
    landingAndTakeOff();
    showHealth();
}

void playercontroller::climb(float dt, float v) {
    inventory->hideWeapons = true;
    airTime = 0;
    crouching = false;
    if (glm::length(localvelocity) / speed >= 0.1f) {
        myAudioSource->clip = climbloop;
        if (!myAudioSource->isPlaying()) {
            myAudioSource->loop = true;
            myAudioSource->play();
        }
    }
    const rl::Vec3 d = ladderposition - object().position();
    addVector = glm::length(d) > 0.05f ? glm::normalize(d) : rl::kZero3;
    rotatescript->setEnabled(false);
    // Only the sign of "Vertical" matters: its size is normalised away.
    targetDirection = rl::normalizeSafe(v * climbdirection) + addVector;
    moveDirection = targetDirection * climbspeed;
    object().setRotation(rl::slerp(object().rotation(), rl::lookRotation(ladderforward, rl::kUp), 8 * dt));
}

void playercontroller::walk(float dt, float h, float v) {
    inventory->hideWeapons = false;
    rotatescript->setEnabled(true);
    targetDirection = rl::normalizeSafe(h * right + v * forward);
    targetVelocity = targetDirection;
    const rl::Input& input = rl::Engine::current().input();
    const float now = rl::gameClock().time();

    if (controller->isGrounded()) {
        airTime = 0;
        if (input.buttonDown(inputs::Crouch)) crouchcheck();
        const float height = crouching ? crouchHeight : normalHeight;
        controller->center = {0, height / 2, 0};
        controller->height = height;
        canrun = canrun2 = canclimb = !crouching;
        cameranextposition = crouching ? cameralowposition : camerahighposition;

        if (input.button(inputs::Jump) && now > nextjump) {
            nextjump = now + jumpinterval;
            moveDirection.y = jumpHeight;
            myAudioSource->playOneShot(jumpclip);
            weaponanimator->setBool(kJump, true);
            headanimator->setBool(kJump, true);
            if (crouching) crouchcheck();  // stands up if there is room
        } else {
            weaponanimator->setBool(kJump, false);
            headanimator->setBool(kJump, false);
        }
        footsteps();
    } else {
        airTime += dt;
        moveDirection.y -= gravity * dt;
        nextjump = now + jumpinterval;  // the next jump waits from the last airborne frame
        myAudioSource->pause();
    }

    // Running needs the button and a forward speed above 0.5 already.
    running = input.button(inputs::Fire2) && canrun && localvelocity.z > 0.5f && canrun2;
    speed = running ? runspeed : crouching ? crouchspeed : normalspeed;
    targetVelocity *= speed;
    moveDirection.x = targetVelocity.x;
    moveDirection.z = targetVelocity.z;
}

void playercontroller::footsteps() {
    // `speed` is still the one chosen in the previous frame here.
    if (glm::length(localvelocity) / speed < 0.1f) {
        myAudioSource->pause();
        return;
    }
    rl::AudioClipRef& current = myAudioSource->clip;
    if (speed == runspeed) {
        if (current == walkloop || current == crouchloop) current = runloop;
    } else if (speed == crouchspeed) {
        if (current == walkloop || current == runloop) current = crouchloop;
    } else {
        current = walkloop;
    }
    if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        myAudioSource->play();
    }
}

void playercontroller::landingAndTakeOff() {
    const bool grounded = controller->isGrounded();
    const float now = rl::gameClock().time();
    if (prevGrounded && !grounded) {
        myAudioSource2->playOneShot(jumpclip);
    } else if (!prevGrounded && grounded) {
        if (airTime > falltreshold) Damage(airTime * falldamage * 2);
        if (!myAudioSource->isPlaying() && now > nextcheck) myAudioSource2->playOneShot(landclip);
        nextcheck = now + 0.8f;
    }
    prevGrounded = grounded;
}

void playercontroller::showHealth() {
    // Halves go to the even neighbour: 95 shows "10", 85 shows "8".
    const long shown = std::lrint(hitpoints / 10.0f);
    healthtext->text = std::to_string(shown);
    painflashtexture->crossFadeAlpha(1 - hitpoints / 100, 0.5f, false);
}

void playercontroller::crouchcheck() {
    // Something within 2.2 units above the feet refuses both crouching and standing up.
    if (!rl::Physics::raycast(object().position(), rl::kUp, nullptr, 2.2f, static_cast<std::uint32_t>(mask)))
        crouching = !crouching;
}

void playercontroller::Damage(float damage) {
    if (!myAudioSource->isPlaying() && hitpoints >= 0 && !hurtsounds.empty()) {
        // Never the same hurt sound twice in a row: the one played moves to place 0, which
        // is never drawn. With a single clip there is nothing to vary.
        const std::size_t n = hurtsounds.size();
        const std::size_t i = n > 1 ? static_cast<std::size_t>(randomRange(1, static_cast<int>(n))) : 0;
        rl::AudioSource& voice = *myAudioSource2;
        voice.clip = hurtsounds[i];
        voice.pitch = 0.9f + 0.1f * randomValue();
        voice.play();
        hurtsounds[i] = hurtsounds[0];
        hurtsounds[0] = voice.clip;
    }
    hitpoints -= damage;
    rl::Log::info("{}", hitpoints);
    LevelLogic::playerHealth = hitpoints;
    if (LevelLogic::playerHealth <= 0 && !isDie) {
        // The death fall and its sound live on the player's parent; the gun rig goes away.
        if (rl::SceneObject* parent = object().parent()) {
            if (auto* a = parent->getComponent<rl::Animator>()) a->setEnabled(true);
            if (auto* s = parent->getComponent<rl::AudioSource>()) s->setEnabled(true);
        }
        if (rl::SceneObject* gun = rl::findObject(objects::Gunspring)) gun->setActive(false);
        isDie = true;
    }
}

RL_COMPONENT(playercontroller,
             RL_FIELDS(mycamera, jumpHeight, jumpinterval, healthtext, hurtsounds, painflashtexture, gravity, normalspeed,
                       runspeed, crouchspeed, crouchHeight, normalHeight, camerahighposition, cameralowposition, dampTime,
                       climbspeed, myAudioSource, myAudioSource2, walkloop, runloop, crouchloop, climbloop, jumpclip, landclip,
                       falldamage, falltreshold, weaponroot, head, mask),
             RL_OPERATIONS(Damage))

#include "game/player/playercontroller.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/trace.h"
#include "engine/engine.h"
#include "engine/render/render.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/random_range.h"
#include "game/level/LevelLogic.h"
#include "game/player/look.h"

namespace {
const rl::Name kJump{"jump"};
const rl::Name kGrounded{"grounded"};
const rl::Name kSpeed{"speed"};

// The fall of a dead man's view: down to lying height and over on its side, in this long.
constexpr float kFallSeconds = 0.6f;
constexpr float kLyingHeight = 0.3f;
constexpr float kLyingRoll = 75;  // degrees
// A hurt sound plays to its end, and the next waits this much longer (unscaled seconds), so a
// stream of hits groans now and then instead of clicking every frame.
constexpr float kHurtGap = 0.25f;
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
    movement.speed = normalspeed;
    painflashtexture->crossFadeAlpha(0, 0, true);
    movement.cameranextposition = camerahighposition;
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
    const float now = rl::gameClock().time();
    if (isDie) {
        fallDead(dt);
        showHealth();
        return;
    }
    const playermove::Tuning& t = *this;

    // Others change these between frames: the step sees their word and they see its.
    movement.canrun = canrun;
    movement.canclimb = canclimb;
    movement.running = running;
    const playermove::Step step = playermove::step(movement, gatherInput(now), t, dt, *this);
    canrun = movement.canrun;
    canclimb = movement.canclimb;
    running = movement.running;
    applyBeforeMove(step, dt);

    rl::Camera* camera = rl::Camera::main();
    const float cameranewpositionY =
        camera ? rl::lerp(camera->object().localPosition().y, movement.cameranextposition, 4 * dt) : 0;

    const float moving = glm::length(localvelocity);
    for (rl::Animator* animator : {&*weaponanimator, &*headanimator}) {
        animator->setBool(kGrounded, controller->isGrounded());
        animator->setFloat(kSpeed, moving, dampTime, 0.1f);
    }

    if (camera) {
        const rl::Vec3 local = camera->object().localPosition();
        camera->object().setLocalPosition({local.x, cameranewpositionY, local.z});
    }

    controller->move(step.move);
    applyAfterMove(playermove::afterMove(movement, controller->isGrounded(), now, t));
    showHealth();
}

playermove::Input playercontroller::gatherInput(float now) {
    const rl::Input& input = rl::Engine::current().input();
    playermove::Input in;
    // Heading: the camera's yaw alone.
    reference->setEulerAngles({0, mycamera->eulerAngles().y, 0});
    in.forward = reference->forward();
    in.horizontal = input.axisRaw(inputs::Horizontal);
    in.vertical = input.axisRaw(inputs::Vertical);
    localvelocity = object().inverseTransformDirection(controller->velocity());
    in.localvelocity = localvelocity;
    in.crouchPressed = input.buttonDown(inputs::Crouch);
    in.jumpHeld = input.button(inputs::Jump);
    in.runHeld = input.button(inputs::Fire2);
    in.grounded = controller->isGrounded();
    in.onLadder = climbladder;
    if (climbladder) {
        in.toLadder = ladderposition - object().position();
        in.climbdirection = climbdirection;
    }
    in.now = now;
    return in;
}

bool playercontroller::roomAbove() {
    // Something within 2.2 units above the feet refuses both crouching and standing up.
    return !rl::Physics::raycast(object().position(), rl::kUp, nullptr, 2.2f, static_cast<std::uint32_t>(mask));
}

void playercontroller::applyBeforeMove(const playermove::Step& step, float dt) {
    using namespace playermove;
    if (step.mode == Mode::Climbing) {
        inventory->hideWeapons = true;
        if (step.events & Footstep) playSteps(step.gait);
        rotatescript->setEnabled(false);
        object().setRotation(rl::slerp(object().rotation(), rl::lookRotation(ladderforward, rl::kUp), 8 * dt));
        return;
    }
    inventory->hideWeapons = false;
    rotatescript->setEnabled(true);
    if (step.mode == Mode::Grounded) {
        controller->center = {0, step.capsuleHeight / 2, 0};
        controller->height = step.capsuleHeight;
        const bool jumped = (step.events & Jumped) != 0;
        if (jumped) myAudioSource->playOneShot(jumpclip);
        weaponanimator->setBool(kJump, jumped);
        headanimator->setBool(kJump, jumped);
    }
    if (step.events & Footstep)
        playSteps(step.gait);
    else if (step.events & StepsQuiet)
        myAudioSource->pause();
}

void playercontroller::playSteps(playermove::Gait gait) {
    using playermove::Gait;
    rl::AudioClipRef& current = myAudioSource->clip;
    switch (gait) {
        case Gait::Climb:
            current = climbloop;
            break;
        // NOTE: running and crouching replace only the other foot loops, so a climbing loop keeps
        // playing when the player runs off a ladder.
        case Gait::Run:
            if (current == walkloop || current == crouchloop) current = runloop;
            break;
        case Gait::Crouch:
            if (current == walkloop || current == runloop) current = crouchloop;
            break;
        case Gait::Walk:
            current = walkloop;
            break;
    }
    if (!myAudioSource->isPlaying()) {
        myAudioSource->loop = true;
        myAudioSource->play();
    }
}

void playercontroller::applyAfterMove(const playermove::Landing& landing) {
    using namespace playermove;
    if (landing.events & TookOff) myAudioSource2->playOneShot(jumpclip);
    if (landing.events & LandedHard) Damage(landing.damage);
    // The landing sound keeps quiet while a movement loop plays.
    if ((landing.events & Landed) && !myAudioSource->isPlaying() && (landing.events & LandSound))
        myAudioSource2->playOneShot(landclip);
}

void playercontroller::showHealth() {
    // Halves go to the even neighbour: 95 shows "10", 85 shows "8". Hits after death take
    // health below zero; the label stops at "0".
    const float left = std::max(hitpoints, 0.0f);
    const long shown = std::lrint(left / 10.0f);
    healthtext->text = std::to_string(shown);
    painflashtexture->crossFadeAlpha(1 - left / 100, 0.5f, false);
}

void playercontroller::die() {
    isDie = true;
    // Control ends: no walking, no turning, no looking up or down, no steps sounding on.
    rotatescript->setEnabled(false);
    if (rl::SceneObject* view = mycamera.get()) {
        if (auto* look = view->getComponent<camerarotate>()) look->setEnabled(false);
        fallFrom = {view->localPosition().y, view->localRotation()};
    }
    myAudioSource->pause();
    running = false;
}

void playercontroller::fallDead(float dt) {
    rl::SceneObject* view = mycamera.get();
    if (!view || deadFor >= kFallSeconds) return;
    deadFor = std::min(deadFor + dt, kFallSeconds);
    // Eased out: quick at first, settling on the ground.
    const float f = deadFor / kFallSeconds;
    const float e = 1 - (1 - f) * (1 - f);
    const rl::Vec3 local = view->localPosition();
    view->setLocalPosition({local.x, rl::lerp(fallFrom.height, kLyingHeight, e), local.z});
    // Level again, and over on its side.
    const rl::Quat lying = rl::fromEuler({0, rl::toEuler(fallFrom.rotation).y, kLyingRoll});
    view->setLocalRotation(rl::slerp(fallFrom.rotation, lying, e));
}

void playercontroller::Damage(float damage) {
    if (rl::Trace::on(rl::TraceKind::Hit)) [[unlikely]]
        rl::TraceEvent(rl::TraceKind::Hit).text("target", object().name()).text("component", "playercontroller").number("amount", damage);
    const float heard = rl::gameClock().unscaledTime();
    if (!myAudioSource->isPlaying() && hitpoints >= 0 && !isDie && !hurtsounds.empty() && heard >= nextHurt) {
        // Never the same hurt sound twice in a row: the one played moves to place 0, which
        // is never drawn. With a single clip there is nothing to vary.
        const std::size_t n = hurtsounds.size();
        const std::size_t i = n > 1 ? static_cast<std::size_t>(randomRange(1, static_cast<int>(n))) : 0;
        rl::AudioSource& voice = *myAudioSource2;
        voice.clip = hurtsounds[i];
        voice.pitch = 0.9f + 0.1f * randomValue();
        voice.play();
        nextHurt = heard + (voice.clip ? voice.clip->length / std::max(voice.pitch, 0.01f) : 0) + kHurtGap;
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
        die();
    }
}

void playercontroller::restoreHealth(float hp) {
    if (isDie) return;
    hitpoints = hp;
    LevelLogic::playerHealth = hitpoints;
    if (healthtext && painflashtexture) showHealth();
}

void playercontroller::describeState(nlohmann::json& out) const {
    out["hitPoints"] = rl::shortest(hitpoints);
    out["dead"] = isDie;
    out["crouching"] = movement.crouching;
    out["running"] = running;
    out["climbing"] = climbladder;
    const rl::Text* label = healthtext.get();
    out["healthText"] = label ? nlohmann::json(label->text) : nlohmann::json(nullptr);
    const rl::RawImage* pain = painflashtexture.get();
    out["painAlpha"] = pain ? rl::shortest(pain->color.a) : nlohmann::json(nullptr);
}

RL_COMPONENT(playercontroller,
             RL_FIELDS(mycamera, jumpHeight, jumpinterval, healthtext, hurtsounds, painflashtexture, gravity, normalspeed,
                       runspeed, crouchspeed, crouchHeight, normalHeight, camerahighposition, cameralowposition, dampTime,
                       climbspeed, myAudioSource, myAudioSource2, walkloop, runloop, crouchloop, climbloop, jumpclip, landclip,
                       falldamage, falltreshold, weaponroot, head, mask),
             RL_OPERATIONS(Damage))

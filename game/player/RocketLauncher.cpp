/*
 * Runs the launcher as a small state machine on timers. A frame first eases old kicks and poses
 * the model, then advances a reload or starts one, publishes the counts to the inventory, and last
 * decides whether to launch. That order matters: a reload begun in a frame already blocks firing
 * in it. The inventory is borrowed while the launcher is out, so onEnable notes the drawn gun's
 * reserve and onDisable restores it along with switching and the crosshair. View kicks are added
 * to the camera's pitch and remembered, so that the same amount can be taken off again.
 */
#include "game/player/RocketLauncher.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/render/model_rig.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/core/tags.h"
#include "game/effects/rocket.h"
#include "game/player/gun_shooter.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/weapon_inventory.h"

namespace {

// Time constants of the procedural motion, in seconds: each eases exponentially, so the share
// given back over a time is the same however the frames cut it.
constexpr float kPushReturn = 0.12f;  // the model's jump back at a launch
// Used as a ratio in pose: a full jump pitches the model by 9 degrees and half a jump by 4.5,
// whatever kickBack is.
constexpr float kPushPitch = 9;       // degrees the muzzle rises per kickBack of jump
constexpr float kFlashTime = 0.06f;   // the launch flash
constexpr float kDipDepth = 0.09f;    // metres the launcher dips to take the next rocket
constexpr float kDipRoll = 14;        // degrees it rolls meanwhile
constexpr float kNearAim = 2;         // closer aim points than this: straight along the view

bool held(const rl::Input& input, rl::Name name) {
    // The axis counts as held past a small threshold, so a slight deflection does not fire.
    return input.button(name) || static_cast<double>(input.axis(name)) > 0.1;
}

void playOn(rl::AudioSource* source, const rl::AudioClipRef& clip) {
    if (!source || !clip) return;
    source->clip = clip;
    source->loop = false;
    source->volume = 1;
    source->play();
}

void show(const rl::ObjectRef& part, bool shown) {
    if (rl::SceneObject* o = part.get()) o->setActive(shown);
}

}  // namespace

void RocketLauncher::findParts() {
    if (!player) return;
    // Fills just the references that are still unset, so awake and onEnable can both call it.
    if (!inventory_) inventory_ = player->getComponent<WeaponInventory>();
    if (!body_) body_ = player->getComponent<playercontroller>();
    if (!look_ && recoilCamera) look_ = recoilCamera->getComponent<camerarotate>();
}

// The warhead in the tube shows while a rocket is loaded.
void RocketLauncher::showLoaded() {
    const rl::SceneObject* holder = model.get();
    const rl::ModelRig* rig = holder ? holder->getComponent<rl::ModelRig>() : nullptr;
    if (rl::SceneObject* warhead = rig ? rig->node(loadedNode) : nullptr) warhead->setActive(currentammo > 0);
}

void RocketLauncher::awake() {
    // At least 1, because a tube that starts empty would otherwise have size 0 and no reload could
    // pass the size test.
    clipSize_ = std::max(1, currentammo);
    findParts();
}

void RocketLauncher::start() { showLoaded(); }

void RocketLauncher::onEnable() {
    findParts();
    // Brought out from lowered, like a gun's ready clip.
    raise_ = 0;
    retracting_ = false;
    object().setLocalPosition(retractPos);
    show(flash, false);
    flash_ = 0;
    playOn(myAudioSource.get(), readySound);
    if (WeaponInventory* inventory = inventory_.get()) {
        heldReserve_ = inventory->ammoCount(inventory->currentWeapon);
        // onDisable freed switching but left the remaining reload time standing, so a resumed
        // reload has to lock it again.
        if (isReloading()) inventory->canSwitch = false;
    }
}

void RocketLauncher::onDisable() {
    // The kick still owed is taken off at once, so it does not stay in the view while the launcher
    // is away.
    returnKick();
    push_ = 0;
    if (WeaponInventory* inventory = inventory_.get()) {
        // A reload cut off here goes on when the launcher is out again; switching is free now.
        inventory->canSwitch = true;
        // frame has been writing the launcher's own reserve over this count. A value of -1 means
        // no count was noted, and nothing is written back.
        if (heldReserve_ >= 0) inventory->setAmmo(heldReserve_);
        inventory->showCrosshair(true);
    }
    heldReserve_ = -1;
}

void RocketLauncher::doRetract() { retracting_ = true; }

void RocketLauncher::doNormal() {
    retracting_ = false;
    playOn(myAudioSource.get(), readySound);
}

void RocketLauncher::pickAmmo(int inventoryAmmo) { ammo = inventoryAmmo; }

// True from the moment "doRetract" arrives, even with raise_ still at 1, so this is not the exact
// opposite of raised().
bool RocketLauncher::lowered() const { return retracting_ || raise_ < 1; }

void RocketLauncher::frame() {
    const rl::Input& input = rl::Engine::current().input();
    const float dt = rl::gameClock().deltaTime();
    // Runs before a launch can happen, so a new kick and flash keep their full size until the next
    // frame.
    easeKicks(dt);
    const bool running = body_ && body_->running;
    pose(dt, running);

    if (isReloading()) {
        reloadLeft_ = std::max(0.0f, reloadLeft_ - dt);
        // With a reloadTime of 2 the tube fills once 1 second or less is left. A long frame may
        // pass both this point and the end, and then fills and finishes in one go.
        if (!filled_ && reloadLeft_ <= 0.5f * reloadTime) {
            // Half-way: the next rocket is in (a partly filled tube gives nothing back).
            const int taken = std::max(0, std::min(clipSize_, ammo));  // a negative count takes none
            // With a tube of 3, 2 rockets in it and 4 in reserve, the tube ends at 3 and the
            // reserve at 1.
            currentammo = taken;
            ammo -= taken;
            // Without this flag the remaining frames of the reload would each draw from the
            // reserve again.
            filled_ = true;
            showLoaded();
        }
        if (reloadLeft_ <= 0) endReload();
    }
    recover_ = std::max(0.0f, recover_ - dt);

    // A reload by hand does not wait for recover_; the automatic one below does. Both may ask
    // again on later frames, since reload() refuses while lowered or already reloading.
    if (input.button(inputs::Reload) && currentammo < clipSize_ && ammo >= 1) reload();
    if (currentammo <= 0 && ammo >= 1 && recover_ <= 0) reload();

    if (WeaponInventory* inventory = inventory_.get()) {
        // Written before the launch below, so a rocket fired in this frame leaves the published
        // count on the next one.
        inventory->clipCount = currentammo;
        inventory->setAmmo(ammo);
    }

    const bool ready = !lowered() && !isReloading() && !running;
    if (WeaponInventory* inventory = inventory_.get()) inventory->showCrosshair(ready);
    if (!held(input, inputs::Fire1) || !ready) return;
    // An empty tube with rockets in reserve stays silent, as the automatic reload will follow. The
    // dry click waits for the source to finish, so holding the button does not restart it.
    if (currentammo > 0) launch();
    else if (ammo <= 0 && myAudioSource && !myAudioSource->isPlaying()) playOn(myAudioSource.get(), emptySound);
}

void RocketLauncher::pose(float dt, bool running) {
    // A raiseTime of 0 covers the whole way in one frame and avoids dividing by zero.
    const float rate = raiseTime > 0 ? dt / raiseTime : 1.0f;
    raise_ = std::clamp(raise_ + (retracting_ ? -rate : rate), 0.0f, 1.0f);
    const float up = rl::smoothStep(0, 1, raise_);
    const rl::Vec3 held = running ? runposition : normalposition;
    rl::Vec3 at = retractPos + (held - retractPos) * up;
    float pitch = 0;
    float roll = 0;
    // The half sine is 0 at both ends and 1 in the middle, so the launcher is at its lowest, 0.09
    // down and rolled 14 degrees, just when the tube fills.
    if (isReloading() && reloadTime > 0) {
        // Down and rolled to take the next rocket, back up by the end.
        const float dip = std::sin(rl::kPi * (1 - reloadLeft_ / reloadTime));
        at.y -= kDipDepth * dip;
        roll = kDipRoll * dip;
    }
    at.z -= push_;
    if (kickBack > 0) pitch = -kPushPitch * push_ / kickBack;
    rl::SceneObject& self = object();
    self.setLocalPosition(at);
    self.setLocalEulerAngles(normalrotation * up + rl::Vec3(pitch, running ? 10.0f * up : 0.0f, roll));
}

rl::Vec3 RocketLauncher::aimPoint(rl::Vec3 from) const {
    const rl::SceneObject* eye = recoilCamera.get();
    if (!eye) return from + object().forward() * range;
    const rl::Vec3 origin = eye->position();
    const rl::Vec3 ahead = eye->forward();
    // The first hit that is not the player's settles the result, so this loop counts on the
    // nearest hit coming first.
    for (const rl::RaycastHit& hit : rl::Physics::raycastAll(origin, ahead, range)) {
        const rl::SceneObject& o = hit.object();
        if (o.compareTag(tags::Player) || (player && o.isChildOf(*player))) continue;
        // The muzzle sits away from the eye, so aiming at a very close point could turn the rocket
        // sharply sideways. Such a hit ends the search and the far point along the view is used.
        if (hit.distance >= kNearAim) return hit.point;
        break;
    }
    return origin + ahead * range;
}

void RocketLauncher::launch() {
    const rl::Prefab& round = required(rocket, *this, "rocket");
    const rl::SceneObject* exit = muzzle.get();
    const rl::Vec3 from = exit ? exit->position() : object().position();
    const rl::Vec3 towards = aimPoint(from) - from;
    const rl::Vec3 direction = glm::length(towards) > kNearAim ? towards / glm::length(towards)
                                                               : (recoilCamera ? recoilCamera->forward() : object().forward());
    rl::SceneObject& flying = rl::activeScene().instantiate(round, from, rl::lookRotation(direction));
    if (auto* r = flying.getComponent<Rocket>()) r->owner = player.get();
    lastRocket_ = &flying;

    currentammo -= 1;
    showLoaded();
    show(flash, true);
    flash_ = kFlashTime;
    // Set rather than added, so jumps do not pile up, while the view kicks in kick_ do.
    push_ = kickBack;
    recover_ = kLaunchRecover;
    kickView();
    if (rl::AudioSource* source = fireAudioSource.get(); source && fireSound) {
        source->clip = fireSound;
        source->pitch = 0.95f + 0.1f * randomValue();
        source->play();
    }
}

void RocketLauncher::reload() {
    if (isReloading() || lowered() || ammo <= 0 || currentammo >= clipSize_) return;
    // Kept above zero because the remaining time itself marks a running reload; with a reloadTime
    // of 0 the filling step in frame would otherwise be skipped.
    reloadLeft_ = std::max(reloadTime, 1e-4f);
    filled_ = false;
    if (WeaponInventory* inventory = inventory_.get()) inventory->canSwitch = false;
    playOn(myAudioSource.get(), reloadSound);
}

void RocketLauncher::endReload() {
    reloadLeft_ = 0;
    filled_ = false;
    if (WeaponInventory* inventory = inventory_.get()) inventory->canSwitch = true;
}

void RocketLauncher::kickView() {
    camerarotate* look = look_.get();
    if (!look) return;
    // Limited to the room left below maximumY: with 2 degrees left, a kick of 5 adds 2. Just the
    // part really added goes into kick_, so easing back does not pull the view below where it was
    // aimed.
    const float kick = std::clamp(recoil * GunShooter::kKickPerRecoil, 0.0f, std::max(0.0f, look->maximumY - look->rotationY));
    look->rotationY += kick;
    kick_ += kick;
}

void RocketLauncher::easeKicks(float dt) {
    // After 0.12 seconds about 37% is left, so a jump of 0.14 is down to about 0.05; two steps of
    // 0.06 give the same.
    push_ *= std::exp(-dt / kPushReturn);
    if (flash_ > 0) {
        flash_ -= dt;
        if (flash_ <= 0) show(flash, false);
    }
    if (kick_ <= 0) return;
    camerarotate* look = look_.get();
    if (!look) return;
    const float back = kick_ * (1 - std::exp(-dt / GunShooter::kKickReturn));
    // The same amount leaves the view and the debt, so the player's own looking about in the
    // meantime is kept.
    look->rotationY -= back;
    kick_ -= back;
}

void RocketLauncher::returnKick() {
    if (camerarotate* look = look_.get()) look->rotationY -= kick_;
    kick_ = 0;
}

void RocketLauncher::describeState(nlohmann::json& out) const {
    using rl::shortest;
    out["clip"] = currentammo;
    out["reserve"] = ammo;
    out["clipSize"] = clipSize_;
    out["reloading"] = isReloading();
    out["reloadLeft"] = shortest(reloadLeft_);
    out["canFire"] = raised() && !isReloading() && currentammo > 0 && !retracting_;
    out["raised"] = shortest(raise_);
    out["retracted"] = retracting_;
    out["kickLeft"] = shortest(kick_);
}

RL_COMPONENT(RocketLauncher,
             RL_FIELDS(normalposition, normalrotation, retractPos, runposition, raiseTime, reloadTime, recoil, kickBack, range,
                       ammo, currentammo, rocket, muzzle, model, loadedNode, flash, myAudioSource, fireAudioSource, fireSound,
                       reloadSound, emptySound, readySound, recoilCamera, player),
             RL_RANGE(ammo, 0, 100000), RL_RANGE(currentammo, 0, 10000), RL_RANGE(range, 0, 100000), RL_RANGE(raiseTime, 0, 60),
             RL_RANGE(reloadTime, 0, 60), RL_OPERATIONS(doRetract, doNormal, pickAmmo))

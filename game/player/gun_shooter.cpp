/*
 * Runs a hand-held gun from one frame step: it eases the kick back, zooms, chooses a pose, then
 * reloads or fires. Work that spans frames (reload, shell, muzzle flash, grenade or knife rig)
 * runs as sequences that talk to the frame step through shared flags such as retract, isreloading,
 * canaim and canfire. awake() finds the components, start() fixes the clip size, and startSteps()
 * readies the gun on the first start and on each doNormal(). Rounds move from the reserve to the
 * clip in setreload() and leave it in fireClipAndCount().
 */
#include "game/player/gun_shooter.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/register.h"
#include "game/core/input_names.h"
#include "game/core/names.h"
#include "game/core/player_values.h"
#include "game/core/random_range.h"
#include "game/core/required.h"
#include "game/player/RayFirer.h"
#include "game/player/look.h"
#include "game/player/playercontroller.h"
#include "kits/weapons/weapon_inventory.h"
#include "kits/weapons/weapon_names.h"

namespace {

// Loop and volume are set on each call because one source plays several different clips in turn.
void playOn(rl::AudioSource& source, const rl::AudioClipRef& clip) {
    source.clip = clip;
    source.loop = false;
    source.volume = 1;
    source.play();
}

}  // namespace

bool GunShooter::held(const rl::Input& input, rl::Name name) {
    // In double precision, so that an axis at exactly 0.1f (a little above 0.1) counts.
    return input.button(name) || static_cast<double>(input.axis(name)) > 0.1;
}

bool GunShooter::animationPlaying() const { return myanimation->isPlaying(); }

void GunShooter::playClip(const rl::AnimationClipRef& clip) {
    if (clip) myanimation->play(rl::Name(clip->name));
}

float GunShooter::clipLength(const rl::AnimationClipRef& clip) const {
    return clip ? myanimation->length(rl::Name(clip->name)) : 0.0f;
}

void GunShooter::awake() {
    if (rayfirer) weaponfirer = rayfirer->getComponent<RayFirer>();
    if (player) playercontrol = player->getComponent<playercontroller>();
    myanimation = object().getComponent<rl::ClipAnimation>();
    if (recoilCamera) cameracontroller = recoilCamera->getComponent<camerarotate>();
}

void GunShooter::start() {
    // The rounds loaded at the start define a full clip, whatever clipSize was set to before.
    clipSize = currentammo;
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
    myanimation->stop();
    startSteps();
}

void GunShooter::startSteps() {
    myAudioSource->stop();
    fireAudioSource->stop();
    // Covers a firer that awake() did not find. The frame step later refreshes only the
    // inaccuracy, so range, force and projectile count stay as set here until the next start
    // steps.
    if (!weaponfirer) weaponfirer = rayfirer->getComponent<RayFirer>();
    weaponfirer->inaccuracy = inaccuracy;
    weaponfirer->range = range;
    weaponfirer->force = force;
    weaponfirer->projectilecount = projectilecount;
    showSilencer();
    if (!inventory) {
        // The first start of this gun: its reserve joins the inventory's count.
        inventory = player->getComponent<WeaponInventory>();
        // Done just once, while inventory is still null; repeating it on each draw would add the
        // same reserve again.
        inventory->addAmmo(ammo);
    }
    inventory->showCrosshair(false);
    // Stopped before the reload check, since reload() refuses to start while a clip is playing.
    myanimation->stop();
    if (isreloading) {
        // Put away in the middle of a reload: a refilled clip needs only the rest of it, an
        // unfilled one the whole reload again.
        if (reloadStage_ == 2) {
            finishReload();
        } else {
            // reload() also refuses while isreloading is set, so the cut reload has to be cleared
            // first. The early return leaves the crosshair hidden and skips the ready sound and
            // clip.
            isreloading = false;
            reloadStage_ = 0;
            reload();
            return;
        }
    }
    clipShell->setActive(true);
    playOn(*myAudioSource, readySound);
    playClip(readyAnim);
    canaim = canfire = true;
    inventory->showCrosshair(true);
}

void GunShooter::doRetract() { playClip(hideAnim); }

void GunShooter::doNormal() { startSteps(); }

void GunShooter::pickAmmo(int inventoryAmmo) {
    // The given count replaces the reserve; it is not added to it.
    ammo = inventoryAmmo;
    // A dry gun may reload again once it has rounds in reserve.
    if (ammo > 0) canreload = true;
}

void GunShooter::kickView() {
    camerarotate& look = *cameracontroller;
    // A recoil of 5 gives 5 * 20 / 60, about 1.67 degrees; with only 1 degree left below maximumY
    // the kick is 1. The inner max keeps the clamp's bounds in order when the look is already
    // above its limit. Only what was really added goes into kick_, so no more than that is taken
    // back.
    const float kick = std::clamp(recoil * kKickPerRecoil, 0.0f, std::max(0.0f, look.maximumY - look.rotationY));
    look.rotationY += kick;
    kick_ += kick;
}

void GunShooter::easeKickBack(float dt) {
    if (kick_ <= 0 || !cameracontroller) return;
    // Exponential: the share given back over a time is the same however it is cut into frames.
    const float back = kick_ * (1 - std::exp(-dt / kKickReturn));
    // Subtracting a share, instead of restoring a saved angle, keeps whatever the player turned
    // meanwhile. A dt of 0.08 seconds gives back about 63 percent of what is left.
    cameracontroller->rotationY -= back;
    kick_ -= back;
}

void GunShooter::returnKick() {
    if (cameracontroller) cameracontroller->rotationY -= kick_;
    kick_ = 0;
}

void GunShooter::onDisable() { returnKick(); }

// The order matters: the pose branches set canfire afresh, the empty-clip check may then withdraw
// it, and only after that is a shot considered.
void GunShooter::frame() {
    const rl::Input& input = rl::Engine::current().input();
    const float dt = rl::gameClock().deltaTime();
    easeKickBack(dt);

    // A full clip or an empty reserve never starts a reload here; holding the button is harmless,
    // as reload() ignores calls while one runs.
    if (input.button(inputs::Reload) && currentammo != clipSize && ammo >= 1) reload();
    const float step = speed * dt;
    weaponfirer->inaccuracy = inaccuracy;

    rl::Camera* mainCamera = rl::Camera::main();
    if (mainCamera || !zoomOnlyWithMainCamera()) {
        if (!mainCamera) throw rl::MissingReference("no main camera to zoom");
        // Each frame closes part of the remaining gap: a sixtieth of a second gives about 3
        // percent. The clamp stops a long frame from overshooting the target.
        const float f = rl::clamp01(2 * dt);
        mainCamera->fieldOfView = rl::lerp(mainCamera->fieldOfView, nextField, f);
        weaponcamera->fieldOfView = rl::lerp(weaponcamera->fieldOfView, weaponnextfield, f);
    }

    silencerStep();
    inventory->clipCount = currentammo;

    const float sinceLoad = rl::gameClock().timeSinceLevelLoad();
    // NOTE: not while the rig is still out with the last throw: putting it away at the end of
    // that throw would cut off the launch of this one, and its grenade would be lost.
    if (input.button(inputs::ThrowGrenade) && !animationPlaying() && inventory->grenades >= 1 &&
        sinceLoad > inventory->lastThrowTime + 1 && !grenadethrower->activeSelf()) {
        // The time is kept in the inventory, not in this gun, and the next throw must come more
        // than one second after it.
        inventory->lastThrowTime = sinceLoad;
        startSequence(setThrowGrenade());
    }
    afterGrenadeStep(input);

    rl::SceneObject& gun = object();
    // A rig that is out takes precedence over running, and the gun moves away at twice the usual
    // step.
    if (retract) {
        canaim = canfire = false;
        setPose(retractPos, 2 * step);
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else if (playercontrol->running) {
        // Cleared in each running frame and set again by freePose(), so firing resumes as soon as
        // the run ends.
        canfire = false;
        setPose(runposition, step);
        wantedrotation = {runXrotation, runYrotation, 0};
        nextField = normalFOV;
        weaponnextfield = weaponnormalFOV;
    } else {
        freePose(input, step);
    }

    gun.setLocalRotation(rl::nlerp(gun.localRotation(), rl::fromEuler(wantedrotation), rl::clamp01(3 * step)));

    if (currentammo <= 0) {
        if (ammo <= 0) {
            // Has to follow the pose branches, because freePose() sets canfire to true every
            // frame. canreload stays false until pickAmmo() brings rounds.
            canfire = canreload = false;
            if (held(input, inputs::Fire1) && !myAudioSource->isPlaying()) playOn(*myAudioSource, emptySound);
        } else {
            // Asked again each frame until the last shot's clip has ended and the reload can
            // start.
            reload();
        }
    }

    if (!isreloading && canfire) {
        // No crosshair while aiming: the sights take its place.
        inventory->showCrosshair(weaponnextfield != weaponaimFOV);
        // Called in every frame the trigger is held; fire() itself has to limit the rate.
        if (held(input, inputs::Fire1)) fire();
    } else {
        inventory->showCrosshair(false);
    }
}

void GunShooter::freePose(const rl::Input& input, float step) {
    canfire = true;
    wantedrotation = rl::kZero3;
    aimPose(held(input, inputs::Aim) && canaim, step, false);
}

void GunShooter::aimPose(bool aiming, float step, bool aimAtOnce) {
    inaccuracy = aiming ? spreadAim : spreadNormal;
    if (aiming) setPose(aimposition, step, aimAtOnce);
    else setPose(normalposition, step);
    // Only targets are set here; the frame step moves the cameras towards them, and compares
    // weaponnextfield with weaponaimFOV to decide on the crosshair.
    nextField = aiming ? aimFOV : normalFOV;
    weaponnextfield = aiming ? weaponaimFOV : weaponnormalFOV;
}

void GunShooter::setPose(rl::Vec3 target, float maxStep, bool atOnce) {
    rl::SceneObject& gun = object();
    gun.setLocalPosition(atOnce ? target : rl::moveTowards(gun.localPosition(), target, maxStep));
}

void GunShooter::reload() {
    if (animationPlaying() || !canreload || isreloading) return;
    const float length = clipLength(reloadAnim);
    // For a clip of 4 seconds the refill and the shell's return both come at 2 seconds, and the
    // reload ends at 4. Without a reload clip the length is 0 and both waits are zero.
    startSequence(setreload(length));
    startSequence(deactivateShell(0.5f * length));
    playOn(*myAudioSource, reloadSound);
    playClip(reloadAnim);
}

void GunShooter::shotSound(const rl::AudioClipRef& clip) {
    rl::AudioSource& source = *fireAudioSource;
    source.clip = clip;
    // A slightly different pitch for each shot, so that repeated shots do not sound identical.
    source.pitch = 0.9f + 0.1f * randomValue();
    source.play();
}

void GunShooter::fireClipAndCount() {
    if (fireAnim) {
        const rl::Name clip(fireAnim->name);
        myanimation->setSpeed(clip, fireAnimSpeed);
        myanimation->play(clip);
    }
    currentammo -= 1;
    startSequence(ejectshell(shellejectdelay));
    // With a fire clip just started this call is normally refused, and the frame step asks again
    // later; without one the reload can begin at once.
    if (currentammo <= 0) reload();
}

// Undoes each lock that setreload() takes, so a lock added there needs its release here.
// startSteps() also calls it, for a reload cut off after the refill.
void GunShooter::finishReload() {
    isreloading = false;
    canaim = true;
    inventory->canSwitch = true;
    playercontrol->canclimb = true;
    reloadStage_ = 0;
}

// --- the timed sequences ---

rl::Sequence GunShooter::setreload(float waitTime) {
    playercontrol->canclimb = false;
    inventory->canSwitch = false;
    isreloading = true;
    canaim = false;
    reloadStage_ = 1;
    co_await rl::wait(0.5f * waitTime);
    // The rounds left in the clip are dropped, not put back into the reserve. Never less than
    // none: a negative count must not grow the reserve (nor overflow it).
    const int taken = std::max(0, std::min(clipSize, ammo));
    // With a clip size of 20, 5 rounds loaded and 12 in reserve, the clip ends with 12 and the
    // reserve with 0.
    currentammo = taken;
    ammo -= taken;
    inventory->setAmmo(ammo);
    // Marked only after the rounds have moved, so that a gun drawn again does not refill twice.
    reloadStage_ = 2;
    co_await rl::wait(0.5f * waitTime);
    finishReload();
}

rl::Sequence GunShooter::deactivateShell(float waitTime) {
    clipShell->setActive(false);
    co_await rl::wait(waitTime);
    clipShell->setActive(true);
}

rl::Sequence GunShooter::ejectshell(float waitTime) {
    co_await rl::wait(waitTime);
    const rl::Prefab& casing = required(shell, *this, "shell");
    rl::SceneObject& copy = rl::activeScene().instantiate(casing, shellPos->position(), shellPos->rotation());
    // The case removes itself; the gun only throws it out.
    auto& body = requiredComponent<rl::Rigidbody>(copy, "Rigidbody");
    // Force and torque are relative to the case's own axes, so it flies out according to how
    // shellPos is turned.
    body.addRelativeForce({30, 80, 0});
    body.addRelativeTorque({500, 20, 800});
}

rl::Sequence GunShooter::flashthemuzzle() {
    // The object chosen now is the one hidden again, even if the silencer changes meanwhile.
    const rl::ObjectRef flash(flashObject());
    // A random roll about the z axis makes successive flashes look different.
    flash->setLocalEulerAngles({0, 0, randomRange(0.0f, 360.0f)});
    flash->setActive(true);
    co_await rl::wait(0.05f);
    flash->setActive(false);
}

// Passes false because the frame step has already checked that the thrower is put away.
rl::Sequence GunShooter::setThrowGrenade() { return useRig(grenadethrower, weapons::throwstuff, weapons::throwAnim, false); }

// The reference is taken by value, since the sequence outlives the call that starts it.
rl::Sequence GunShooter::useRig(rl::ObjectRef rigRef, rl::Name message, rl::Name clip, bool onlyIfPutAway) {
    rl::SceneObject& rig = *rigRef;
    if (onlyIfPutAway && rig.activeSelf()) co_return;
    // From here the frame step holds the gun at retractPos and clears canfire and canaim.
    retract = true;
    rig.setActive(true);
    rig.broadcastMessage(message);
    // The rig's own clip describes the whole throw or swing.
    co_await rl::wait(requiredComponent<rl::ClipAnimation>(rig, "ClipAnimation").length(clip));
    retract = false;
    // freePose() restores canfire but not canaim, so without this line a gun with held aim could
    // not aim after a throw.
    canaim = true;
    rigRef->setActive(false);
}

// The zoom entries are the targets, not the cameras' present angles, and aimed is the process-wide
// flag, not a state of this gun.
void GunShooter::describeState(nlohmann::json& out) const {
    using rl::shortest;
    out["clip"] = currentammo;
    out["reserve"] = ammo;
    out["clipSize"] = clipSize;
    out["reloading"] = isreloading;
    out["reloadStage"] = reloadStage_;  // 1 before the refill, 2 after it, 0 when none runs
    out["canFire"] = canfire && !isreloading;  // what the frame step asks before a held "Fire1" fires
    out["canAim"] = canaim;
    out["canReload"] = canreload;
    out["retracted"] = retract;
    out["aimed"] = PlayerValues::aimed;
    out["zoom"] = {{"fov", shortest(nextField)}, {"weaponFov", shortest(weaponnextfield)}};
    out["spread"] = shortest(inaccuracy);
    out["kickLeft"] = shortest(kick_);
}

// Registered as a base because fire() is pure virtual: only derived guns, such as SniperShooter,
// can be created.
RL_COMPONENT_BASE(
    GunShooter,
    RL_FIELDS(normalposition, aimposition, retractPos, aimFOV, normalFOV, weaponnormalFOV, weaponaimFOV, speed, myAudioSource,
              fireAudioSource, emptySound, fireSound, readySound, reloadSound, projectilecount, spreadNormal, spreadAim, force,
              range, recoil, fireAnim, fireAnimSpeed, reloadAnim, readyAnim, hideAnim, shell, shellPos, shellejectdelay, ammo,
              currentammo, clipSize, muzzle, clipShell, weaponcamera, recoilCamera, runXrotation, runYrotation, runposition,
              grenadethrower, rayfirer, player),
    RL_RANGE(ammo, 0, 100000), RL_RANGE(currentammo, 0, 10000), RL_RANGE(clipSize, 0, 10000), RL_RANGE(projectilecount, 0, 100),
    RL_RANGE(aimFOV, 1, 179), RL_RANGE(normalFOV, 1, 179), RL_RANGE(weaponnormalFOV, 1, 179), RL_RANGE(weaponaimFOV, 1, 179),
    RL_RANGE(range, 0, 100000), RL_RANGE(shellejectdelay, 0, 60),
    RL_OPERATIONS(doRetract, doNormal, pickAmmo, ejectshell, deactivateShell, setreload, flashthemuzzle, setThrowGrenade))

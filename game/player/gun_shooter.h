#pragma once
// What the player's hand-held guns share: the rifle (CXshooter) and the sniper rifle
// (SniperShooter). Every frame a gun moves between its normal, aiming, running and retracted
// poses, zooms the main and weapon cameras, fires while "Fire1" is held (once per playback of
// its fire clip), kicks the view up on each shot by a fixed angle that eases back, counts
// rounds in the clip and in reserve, reloads and throws grenades (one at a time). The
// bullets are cast by the RayFirer on `rayfirer`; the multi-frame work runs as timed sequences.
//
//   pose      retracted (a grenade or knife rig is out) > running > free (aim or normal)
//   reload    idle -> reloading (no aiming, switching or climbing) -> refill at half the
//             reload clip -> idle at its end
//   rounds    loaded -> empty clip with reserve (reloads when the gun is idle) -> dry: clicks
//
// Two choices of ours where the design leaves the gun stuck:
// - A gun put away during a reload and drawn again finishes the reload at once if the clip
//   was already refilled, and starts it again otherwise (rounds are never lost to the cut).
// - A dry gun refilled by "pickAmmo" may reload again; an empty clip never fires.
#include <cstdint>

#include "engine/animation/clip_animation.h"
#include "engine/content/scene_file.h"
#include "engine/render/render.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/sequence.h"
#include "engine/sound/audio.h"

class RayFirer;
class WeaponInventory;
class camerarotate;
class playercontroller;
namespace rl {
class Input;
}

class GunShooter : public rl::Component {
public:
    rl::Vec3 normalposition{0.0f};
    rl::Vec3 aimposition{0.0f};
    rl::Vec3 retractPos{0.0f};
    float aimFOV = 45;
    float normalFOV = 65;
    float weaponnormalFOV = 32;
    float weaponaimFOV = 20;
    float speed = 1;
    rl::Ref<rl::AudioSource> myAudioSource;    // ready, reload, empty (and silencer) sounds
    rl::Ref<rl::AudioSource> fireAudioSource;  // shots
    rl::AudioClipRef emptySound, fireSound, readySound, reloadSound;
    int projectilecount = 1;
    float spreadNormal = 0.08f;
    float spreadAim = 0.02f;
    float force = 500;
    float range = 100;
    float recoil = 5;
    rl::AnimationClipRef fireAnim;
    float fireAnimSpeed = 1.1f;
    rl::AnimationClipRef reloadAnim, readyAnim, hideAnim;
    rl::PrefabRef shell;
    rl::ObjectRef shellPos;
    float shellejectdelay = 0;
    int ammo = 200;
    int currentammo = 20;
    int clipSize = 20;
    rl::ObjectRef muzzle;
    rl::ObjectRef clipShell;
    rl::Ref<rl::Camera> weaponcamera;
    rl::ObjectRef recoilCamera;
    float runXrotation = 20;
    float runYrotation = 0;
    rl::Vec3 runposition{0.0f};
    rl::ObjectRef grenadethrower;
    rl::ObjectRef rayfirer;
    rl::ObjectRef player;

    void awake() override;
    void start() override;
    void frame() override;
    void onDisable() override;  // a gun put away gives back what is left of its kick at once
    void describeState(nlohmann::json& out) const override;

    // Messages from the weapon inventory.
    void doRetract();
    void doNormal();
    void pickAmmo(int inventoryAmmo);

    // The timed sequences.
    rl::Sequence ejectshell(float waitTime);
    rl::Sequence deactivateShell(float waitTime);
    rl::Sequence setreload(float waitTime);
    rl::Sequence flashthemuzzle();
    rl::Sequence setThrowGrenade();

    // For tests and tools.
    bool isReloading() const { return isreloading; }
    bool canFire() const { return canfire; }
    bool canAim() const { return canaim; }
    bool canReload() const { return canreload; }
    bool retracted() const { return retract; }
    float spread() const { return inaccuracy; }
    float kickLeft() const { return kick_; }  // degrees of pitch still to ease back

    // One shot's kick of the view, in degrees of pitch per unit of `recoil`: the same on every
    // shot at any frame rate (what a shot gave at 60 frames per second when it was a frame's
    // share), and eased back with this time constant, in seconds.
    static constexpr float kKickPerRecoil = 20.0f / 60.0f;
    static constexpr float kKickReturn = 0.08f;

protected:
    // The parts where the two guns differ.
    virtual void fire() = 0;
    virtual void startSteps();  // the first start and every "doNormal"
    virtual void showSilencer() {}  // the start steps' silencer model
    virtual void silencerStep() {}  // the frame step's "Special" press
    virtual void afterGrenadeStep(const rl::Input&) {}
    virtual void freePose(const rl::Input& input, float step);  // neither retracted nor running
    // Without a main camera the zoom either ends the frame step (false) or is left out (true).
    virtual bool zoomOnlyWithMainCamera() const { return false; }
    virtual rl::SceneObject* flashObject() const { return muzzle.get(); }

    void reload();
    // Kicks the view up by the shot's kick (as far as the look's upper limit allows).
    void kickView();
    // Shows a rig (grenade, knife), tells it `message` and holds the gun back for the length of
    // the rig's `clip`, then puts the rig away; with `onlyIfPutAway` a rig already out is left.
    rl::Sequence useRig(rl::ObjectRef rig, rl::Name message, rl::Name clip, bool onlyIfPutAway);
    // The shared steps of a shot after the kick: flash, rays, sound, clip, case, auto reload.
    void shotSound(const rl::AudioClipRef& clip);
    void fireClipAndCount();
    void setPose(rl::Vec3 target, float maxStep, bool atOnce = false);
    // Spread, position and zoom targets of aiming or of holding the gun normally; the aimed
    // position is taken at once or moved towards at `step`.
    void aimPose(bool aiming, float step, bool aimAtOnce);
    bool animationPlaying() const;
    void playClip(const rl::AnimationClipRef& clip);
    float clipLength(const rl::AnimationClipRef& clip) const;  // on this gun's animation; 0 for none
    static bool held(const rl::Input& input, rl::Name name);  // button held or axis above 0.1

    float inaccuracy = 0.02f;
    float nextField = 65, weaponnextfield = 32;
    rl::Vec3 wantedrotation{0.0f};
    bool canaim = true;
    bool canfire = true;
    bool canreload = true;
    bool retract = false;
    bool isreloading = false;
    rl::Ref<RayFirer> weaponfirer;
    rl::Ref<playercontroller> playercontrol;
    rl::Ref<WeaponInventory> inventory;
    rl::Ref<camerarotate> cameracontroller;
    rl::Ref<rl::ClipAnimation> myanimation;

private:
    void finishReload();
    void easeKickBack(float dt);
    void returnKick();
    float kick_ = 0;  // degrees of pitch this gun's shots added that have not been eased back
    // Where a running reload has got to: 1 before the refill, 2 after it, 0 when none runs.
    int reloadStage_ = 0;
};

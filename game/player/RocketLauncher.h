#pragma once
// The rocket launcher the heads-up display brings out in place of the sniper rifle. One rocket
// in the tube: "Fire1" launches it (a Rocket, game/effects/rocket.h) from the muzzle towards
// the point under the crosshair; "Reload", or an empty tube with rockets in reserve, loads the
// next in `reloadTime` seconds (the tube is filled half-way through, and no weapon change
// happens meanwhile). Each launch kicks the view up by a fixed angle that eases back, the same
// at any frame rate. The launcher has no arms clips: it is raised, lowered, dipped for the
// reload and kicked back procedurally.
//
//   pose      lowered (put away, "doRetract") <-> raised (drawn, "doNormal"); only a fully
//             raised launcher fires
//   reload    idle -> reloading (dip, no switching) -> tube filled at half -> idle at the end;
//             put away meanwhile it goes on from where it stopped when it is drawn again
//   rounds    loaded -> empty with reserve (reloads after the launch's kick) -> dry: clicks
//
// It is not in the inventory's weapon list: while it is out it writes its own counts to the
// heads-up display and gives the drawn gun's reserve count back when it is put away.
#include <string>

#include "engine/base/math.h"
#include "engine/content/scene_file.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/sound/audio.h"

class WeaponInventory;
class camerarotate;
class playercontroller;

class RocketLauncher : public rl::Component {
public:
    rl::Vec3 normalposition{0.0f};   // local position when raised
    rl::Vec3 normalrotation{0.0f};   // local Euler angles when raised: turned in towards the crosshair
    rl::Vec3 retractPos{0.0f};       // local position when lowered
    rl::Vec3 runposition{0.0f};      // local position while running (it cannot fire then)
    float raiseTime = 0.35f;         // seconds from lowered to raised
    float reloadTime = 2;            // seconds of a reload
    float recoil = 12;               // view kick per launch, in the guns' units
    float kickBack = 0.14f;          // metres the launcher jumps back at a launch
    float range = 300;               // how far the crosshair's aim point is looked for
    int ammo = 4;                    // rockets in reserve
    int currentammo = 1;             // rockets in the tube; its start value is the tube's size
    rl::PrefabRef rocket;
    rl::ObjectRef muzzle;            // where the rocket leaves the tube
    rl::ObjectRef model;             // the launcher's model (a ModelRig)
    std::string loadedNode = "Rocket";  // its node of the warhead seen in the tube while loaded
    rl::ObjectRef flash;             // the launch flash, shown for an instant
    rl::Ref<rl::AudioSource> myAudioSource;    // ready, reload and empty sounds
    rl::Ref<rl::AudioSource> fireAudioSource;  // launches
    rl::AudioClipRef fireSound, reloadSound, emptySound, readySound;
    rl::ObjectRef recoilCamera;      // the camera pivot with camerarotate; aim comes from it
    rl::ObjectRef player;            // the player, with the movement controller and inventory

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void frame() override;
    void describeState(nlohmann::json& out) const override;

    // Messages from the weapon inventory (none needs this receiver).
    void doRetract();
    void doNormal();
    void pickAmmo(int inventoryAmmo);

    // For tests and tools.
    int tubeSize() const { return clipSize_; }
    bool isReloading() const { return reloadLeft_ > 0; }
    bool raised() const { return raise_ >= 1; }
    float kickLeft() const { return kick_; }
    rl::SceneObject* lastRocket() const { return lastRocket_.get(); }

    static constexpr float kLaunchRecover = 0.4f;  // seconds after a launch before an automatic reload

private:
    void findParts();
    void showLoaded();
    void launch();
    void reload();
    void endReload();
    void kickView();
    void easeKicks(float dt);
    void returnKick();
    void pose(float dt, bool running);
    bool lowered() const;
    rl::Vec3 aimPoint(rl::Vec3 from) const;

    int clipSize_ = 1;
    float raise_ = 0;          // 0 lowered .. 1 raised
    bool retracting_ = false;  // "doRetract" until "doNormal"
    float reloadLeft_ = 0;     // seconds of the running reload still to go; 0: none
    bool filled_ = false;      // the running reload has filled the tube
    float recover_ = 0;        // seconds until an empty tube may reload after a launch
    float kick_ = 0;           // degrees of pitch the launches added, still to ease back
    float push_ = 0;           // metres the model is still kicked back
    float flash_ = 0;          // seconds the launch flash still shows
    int heldReserve_ = -1;     // the drawn gun's reserve count while the launcher is out
    rl::Ref<WeaponInventory> inventory_;
    rl::Ref<camerarotate> look_;
    rl::Ref<playercontroller> body_;
    rl::ObjectRef lastRocket_;
};

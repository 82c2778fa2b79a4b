#pragma once
// Aim assist, for a thumb on glass: while the crosshair (the middle of the view of the camera
// this sits on) lies on a soldier ("Terrorist", "TowerTerrorist": his body or head), the look
// turns at `slowdown` of its rate, and as he moves across the view (he walks, or the player
// strafes) the view follows `follow` of that motion and is drawn towards his body's centre by
// a further `pull` of its size. Both come from his motion alone, so a still soldier in front of
// a still player never drags the view, and the same walk gives the same turn at any frame rate.
//
// Never through walls: the crosshair's line, stopped by what stops the guns' rays (the layers of
// the RayFirer under this object, else `mask`), has to reach him first. Off while the player is
// dead, while a menu or panel is up (the pause and end panels among them), and by the setting
// "AimAssist" (1 on, 0 off; absent: on for a player whose look the touch controls drive).
//
// The look components (game/player/look.h) ask it for this frame's steer; it is worked out once
// a frame, on the first ask, so the yaw and the pitch see the same view.
#include <cstdint>

#include "engine/base/math.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace rl {
class Input;
class Preferences;
}  // namespace rl

class AimAssist : public rl::Component {
public:
    float slowdown = 0.45f;  // look rate kept while the crosshair is on a soldier
    float follow = 0.4f;     // share of his motion across the view that the view follows
    float pull = 0.2f;       // and the share of its size that draws the view to his centre
    float range = 150;       // how far the crosshair looks for a soldier
    int mask = static_cast<int>(rl::kDefaultRaycastLayers);  // what hides him when no gun under this says

    // What the look does this frame: its rate multiplied by `rate`, the body turned by `yaw`
    // degrees (to the right) and the camera's pitch raised by `pitch` degrees.
    struct Steer {
        float rate = 1;
        float yaw = 0;
        float pitch = 0;
    };
    const Steer& steer();

    // Whether the player wants it: the stored "AimAssist", or when there is none, whether the
    // touch controls drive the look.
    static bool wanted(const rl::Preferences& prefs, const rl::Input& input);

    void start() override;
    void onDisable() override;

private:
    // The soldier under the crosshair whom its line reaches first, or null (also whenever the
    // assist is off now).
    rl::SceneObject* soldierUnderCrosshair();

    Steer steer_;
    std::int64_t steeredFrame_ = -1;
    rl::ObjectRef soldier_;     // the one the crosshair was on last frame
    rl::Vec2 lastBearing_{0};   // where his centre lay then: yaw and elevation, degrees
};

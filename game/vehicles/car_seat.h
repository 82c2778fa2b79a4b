#pragma once
// A car the player can drive: where the driver's eyes sit, where the driver steps out, and the
// driving parts to switch on while someone is at the wheel (the user control and the
// dashboard). The player's side of getting in and out is `CarEntry` (game/player/car_entry.h).
#include <vector>

#include "engine/base/math.h"
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/scene/ref.h"

class CarSeat : public rl::Component {
public:
    rl::ObjectRef seat;        // the driver's eye point; the camera rides there
    rl::ObjectRef dashboard;   // shown while driven (the dashboard text)
    rl::Vec3 exitOffset{-2.2f, 0, 0};  // where the driver stands after getting out, car space

    // The cars one can get into now (enabled, on active objects).
    static const std::vector<CarSeat*>& all() { return seats_; }

    bool occupied() const { return occupied_; }
    // Switches the car's user control and its dashboard on or off. Left, the car is parked:
    // the car keeps its last inputs, so a driver stepping out with the throttle down would
    // otherwise send it off on its own.
    void occupy(bool driven);
    // The driver's hands off while the game is paused: the car brakes and holds.
    void hold(bool held);
    rl::Vec3 exitPoint() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    bool occupied_ = false;
    static inline std::vector<CarSeat*> seats_;
};

#pragma once
// What a car shows its driver: the five values a dashboard reads once a frame. The car
// controller of the vehicle layer gives them; a dashboard needs nothing else of it.
#include "engine/scene/component.h"

namespace vehicles {

class CarReadout : public rl::Component {
public:
    // Units per second along the car's forward axis; negative when reversing.
    virtual float CurrentSpeed() const = 0;
    virtual int CurrentGear() const = 0;  // counted from 0
    virtual int NoOfGears() const = 0;
    virtual float Revs() const = 0;        // 0..1 of the engine's range
    virtual float AccelInput() const = 0;  // the throttle, 0..1
};

}  // namespace vehicles

#pragma once
// The level's wind for sniper bullets: one per level, found by the bullet manager when it
// wakes; every bullet copies `WindSpeed` as its own wind when it is created.
#include "engine/base/math.h"
#include "engine/scene/component.h"

class AS_Environment : public rl::Component {
public:
    rl::Vec3 WindSpeed{0.0f};  // units per second
};

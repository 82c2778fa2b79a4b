#pragma once
// Animators: named bool, float, int and trigger parameters that drive an object's animation
// states. Floats can be set with damping, easing towards the value over a damping time.
// A parameter never set reads as false / 0.
#include <unordered_map>

#include "engine/base/name.h"
#include "engine/scene/component.h"

namespace rl {

class Animator : public Component {
public:
    void setBool(Name parameter, bool value) { bools_[parameter] = value; }
    bool getBool(Name parameter) const;
    void setInteger(Name parameter, int value) { ints_[parameter] = value; }
    int getInteger(Name parameter) const;
    // Sets at once (and ends any damped approach of it).
    void setFloat(Name parameter, float value);
    // Eases the parameter towards `value` (a critically damped approach over `dampTime`,
    // rl::smoothDamp with a velocity of its own per parameter), stepping by `deltaTime`; call
    // it every frame. It never passes `value`. A dampTime of 0 or less sets it at once.
    void setFloat(Name parameter, float value, float dampTime, float deltaTime);
    float getFloat(Name parameter) const;
    void setTrigger(Name parameter) { triggers_[parameter] = true; }
    void resetTrigger(Name parameter) { triggers_[parameter] = false; }
    bool getTrigger(Name parameter) const;

private:
    std::unordered_map<Name, bool> bools_;
    std::unordered_map<Name, int> ints_;
    std::unordered_map<Name, float> floats_;
    std::unordered_map<Name, float> floatVelocities_;
    std::unordered_map<Name, bool> triggers_;
};

}  // namespace rl

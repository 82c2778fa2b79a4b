/*
 * Reads and writes the parameter maps, and carries a velocity per damped float from call to call,
 * so that repeated calls form one continuous approach.
 */
#include "engine/animation/animator.h"

#include "engine/base/math.h"
#include "engine/scene/register.h"

namespace rl {
namespace {
template <class Map> auto valueOr(const Map& map, Name key, typename Map::mapped_type fallback) {
    // find rather than operator[], so a read neither adds an entry nor needs a mutable map.
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}
}  // namespace

bool Animator::getBool(Name parameter) const { return valueOr(bools_, parameter, false); }
int Animator::getInteger(Name parameter) const { return valueOr(ints_, parameter, 0); }
float Animator::getFloat(Name parameter) const { return valueOr(floats_, parameter, 0.0f); }
bool Animator::getTrigger(Name parameter) const { return valueOr(triggers_, parameter, false); }

void Animator::setFloat(Name parameter, float value) {
    floats_[parameter] = value;
    // Without this a later damped call would start with the speed left from the previous approach.
    floatVelocities_[parameter] = 0;
}

void Animator::setFloat(Name parameter, float value, float dampTime, float deltaTime) {
    // Written as a negation so that a NaN dampTime also sets at once.
    if (!(dampTime > 0)) {
        setFloat(parameter, value);
        return;
    }
    float& current = floats_[parameter];  // a new parameter starts from 0
    current = smoothDamp(current, value, floatVelocities_[parameter], dampTime, deltaTime);
}

RL_COMPONENT(Animator)

}  // namespace rl

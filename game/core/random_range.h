#pragma once
// The game's random ranges: whole numbers include the first bound and exclude the second
// (running downwards when the first is larger); floats include both bounds.
#include "engine/base/random.h"

inline int randomRange(int first, int second) { return rl::Random::range(first, second); }
inline float randomRange(float first, float second) { return rl::Random::range(first, second); }
inline float randomValue() { return rl::Random::value(); }

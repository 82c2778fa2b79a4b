#pragma once
// The game reads the input layer's own names (engine/input/input_names.h): inputs::Fire1, ...
#include "engine/input/input_names.h"

namespace inputs = rl::inputs;

#include "engine/base/noise.h"

#include <stb_perlin.h>

namespace rl {

// stb's noise runs from about -1 to 1; shifted and halved it matches the 0-to-1 range the
// game's effects expect. z = 0.5 keeps the sample off the lattice plane, where it would be 0.
float perlinNoise(float x, float y) { return 0.5f + 0.5f * stb_perlin_noise3(x, y, 0.5f, 0, 0, 0); }

}  // namespace rl

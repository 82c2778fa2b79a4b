#pragma once
// Smooth two-dimensional gradient noise, about 0 to 1 (0.5 on average).
namespace rl {
float perlinNoise(float x, float y);
}  // namespace rl

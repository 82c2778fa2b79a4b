#pragma once
// Procedural textures: each material's pattern painted into RGBA pixels in code, so the game
// ships no image files. Patterns of world-mapped materials tile seamlessly; those mapped once
// over a mesh (marks, particles) fade to transparent at their edges.
#include <vector>

#include "engine/render/render_stats.h"

namespace rl {

struct TexturePixels {
    int size = 0;  // square
    std::vector<unsigned char> rgba;
};

TexturePixels paintTexture(const MaterialInfo& material, int size = 128);

}  // namespace rl

/*
 * Fills a square RGBA buffer for a material. paintTexture copies the material's own picture when
 * it has one; otherwise it calls paint for each texel, which picks a branch by pattern and mixes
 * the two colours with noise. That noise is layered: hash gives a value per lattice point,
 * tiledNoise blends between points, fbm sums several blends. Painting keeps no state, so the same
 * pattern, colours and size give the same pixels.
 */
#include "engine/window/textures.h"

#include "engine/render/model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rl {

namespace {

// Mixes three integers into a repeatable value from 0 to 1, both included. Unsigned arithmetic
// lets overflow wrap, and 24 bits are kept because a float holds them exactly.
float hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0xffffff);
}

// Value noise on a lattice that repeats every `period` cells across [0, 1), so textures tile.
float tiledNoise(float u, float v, int period, int seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // In C++ -1 % 4 is -1, so the period is added before the second %, giving 3. At the far edge,
    // u = 0.9 with period 4 lies in cell 3, whose neighbour 4 wraps to 0 and joins the tile to its
    // start.
    const auto wrap = [period](int i) { return ((i % period) + period) % period; };
    const auto at = [&](int i, int j) { return hash(wrap(i), wrap(j), seed); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave doubles the period, which stays whole so the layer still tiles, and halves the
// weight. Dividing by the summed weights (0.9375 for four octaves) keeps the result within 0 to 1.
float fbm(float u, float v, int period, int seed, int octaves = 4) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += weight * tiledNoise(u, v, period << o, seed + o * 17);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

struct Texel {
    Vec3 colour;
    float alpha = 1;
};

Texel paint(const MaterialInfo& m, float u, float v, int px, int py) {
    using P = TexturePattern;
    const Vec3 a = m.colour, b = m.second;
    // Centred coordinates for the patterns painted once over a mesh.
    const float cx = 2 * u - 1, cy = 2 * v - 1, r = std::sqrt(cx * cx + cy * cy);
    switch (m.pattern) {
        case P::Plain: return {a};
        case P::Noise: return {glm::mix(a, b, fbm(u, v, 4, 1))};
        case P::Speckle: {
            Vec3 c = glm::mix(a, b, smoothStep(0.3f, 0.7f, fbm(u, v, 4, 2)));
            const float grain = hash(px, py, 3);
            if (grain > 0.93f) c *= 0.82f;
            else if (grain < 0.05f) c *= 1.1f;
            return {c};
        }
        case P::Stripes: {
            // Brushed: long streaks along u.
            const float streak = tiledNoise(u, v, 64, 4) * 0.6f + tiledNoise(u, v, 4, 5) * 0.4f;
            return {glm::mix(a, b, streak)};
        }
        case P::Checker: {
            const int cell = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) & 1;
            Vec3 c = cell ? a : b;
            // Distance to the nearest cell border, a cell being 1 wide. At 128 texels the closest
            // centres lie 0.0078 away and the next 0.0234, so a line takes one texel on each side;
            // at 64 the closest lie 0.0156 away and no line is drawn.
            const float du = std::fabs(u * 2 - std::round(u * 2)), dv = std::fabs(v * 2 - std::round(v * 2));
            if (std::min(du, dv) < 0.015f) c *= 0.75f;  // grid lines, for judging distances
            return {c * (0.94f + 0.12f * fbm(u, v, 8, 6))};
        }
        case P::Planks: {
            const int plank = static_cast<int>(v * 4);
            const float tone = hash(plank, 0, 7);
            const float grain = tiledNoise(u, v * 4, 2, 8 + plank) * 0.5f + tiledNoise(u, v, 8, 9) * 0.5f;
            Vec3 c = glm::mix(a, b, 0.25f * tone + 0.6f * grain);
            const float seam = std::fabs(v * 4 - std::round(v * 4));
            if (seam < 0.03f) c *= 0.55f;
            return {c};
        }
        case P::Camo: {
            const float n1 = fbm(u, v, 3, 10, 3), n2 = fbm(u, v, 4, 11, 3);
            // Later tests win: n1 = 0.6 with n2 = 0.7 ends as the darkened first colour, not the
            // second.
            Vec3 c = a;
            if (n1 > 0.55f) c = b;
            if (n2 > 0.6f) c = a * 0.62f;
            if (n1 < 0.32f) c = glm::mix(a, Vec3(0.7f, 0.63f, 0.48f), 0.5f);
            return {c};
        }
        case P::Ripples: {
            // Six whole waves fit in v, so the sine meets itself where the tile repeats.
            const float w = 0.5f + 0.5f * std::sin(2 * kPi * (v * 6 + 0.6f * fbm(u, v, 4, 12)));
            return {glm::mix(a, b, w * w)};
        }
        case P::Blob: {
            // The edge lies between 0.75 and 0.95, so alpha reaches 0 before r = 1. In the corners
            // r exceeds 1 and the colour mix overshoots, unseen.
            const float edge = 0.75f + 0.2f * fbm(u, v, 4, 13);
            const float alpha = 1 - smoothStep(0.2f, 1, r / edge);
            return {glm::mix(b, a, r), alpha};
        }
        case P::Splat: {
            // A ragged centre with droplets flung round it.
            const float angle = std::atan2(cy, cx);
            // The angle becomes 0 to 1 and the noise wraps, so the outline closes where atan2
            // jumps between pi and -pi.
            const float reach = 0.45f + 0.25f * tiledNoise(angle / (2 * kPi) + 0.5f, 0, 9, 14);
            float alpha = 1 - smoothStep(reach - 0.08f, reach + 0.02f, r);
            const float drops = fbm(u, v, 8, 15, 2);
            if (r < 0.92f && drops > 0.72f) alpha = std::max(alpha, 1.0f);
            return {glm::mix(a, b, fbm(u, v, 4, 16)), alpha};
        }
        case P::Flash: {
            const float angle = std::atan2(cy, cx);
            // The cosine's size peaks six times round the circle; the 12th power thins those peaks
            // into spikes.
            const float spikes = std::pow(std::fabs(std::cos(angle * 3)), 12.0f) * std::max(0.0f, 1 - r);
            const float core = std::exp(-r * r * 9);
            const float alpha = std::clamp(core + spikes * 0.8f, 0.0f, 1.0f) * (1 - smoothStep(0.85f, 1, r));
            return {glm::mix(b, a, core), alpha};
        }
    }
    return {a};
}

// Clamped first, since some patterns brighten past 1 and converting an out-of-range float is
// undefined. Adding 0.5 rounds: 0.5 gives 128.
unsigned char byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

// `size` counts only for painted patterns; a picture sets its own, so callers must read the size
// from the result.
TexturePixels paintTexture(const MaterialInfo& material, int size) {
    if (material.image && decodedImage(*material.image).width > 0 && !material.image->rgba.empty()) {
        // A model's own picture, kept at its size when square, else sampled onto a square.
        const MaterialImage& image = *material.image;
        TexturePixels t;
        t.size = image.width == image.height ? image.width : std::max(image.width, image.height);
        t.rgba.resize(static_cast<std::size_t>(t.size) * t.size * 4);
        for (int y = 0; y < t.size; ++y)
            for (int x = 0; x < t.size; ++x) {
                // Nearest sample: a 64 x 32 picture fills a 64-texel square, and row 63 reads 63 *
                // 32 / 64 = 31, the picture's last row.
                const int sx = x * image.width / t.size, sy = y * image.height / t.size;
                const std::uint8_t* from = &image.rgba[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
                unsigned char* to = &t.rgba[(static_cast<std::size_t>(y) * t.size + x) * 4];
                // Tinted by the material's colour, as the patterns are.
                for (int k = 0; k < 3; ++k) to[k] = byte(static_cast<float>(from[k]) / 255.0f * material.colour[k]);
                to[3] = from[3];
            }
        return t;
    }
    TexturePixels t;
    t.size = size;
    t.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres keep u and v strictly between 0 and 1, so the plank number in paint
            // stops at 3.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            const Texel texel = paint(material, u, v, x, y);
            unsigned char* p = &t.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = byte(texel.colour.r);
            p[1] = byte(texel.colour.g);
            p[2] = byte(texel.colour.b);
            p[3] = byte(texel.alpha);
        }
    return t;
}

}  // namespace rl

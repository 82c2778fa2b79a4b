#include "engine/base/random.h"

#include <algorithm>
#include <cmath>

namespace rl {
namespace {

// Points are drawn on an integer lattice and tested in exact integer arithmetic, so whether a
// point is accepted can never depend on how a compiler rounds or fuses float operations.
// A coordinate is one of the odd numbers in (-2^24, 2^24), standing for n / 2^24: symmetric
// about zero and exactly representable as a float.
constexpr std::int64_t kLatticeOne = std::int64_t{1} << 24;
constexpr std::int64_t kLatticeOneSquared = kLatticeOne * kLatticeOne;
constexpr float kLatticeScale = 1.0f / 16777216.0f;

std::int64_t latticeCoordinate(std::uint32_t bits) {
    return static_cast<std::int64_t>(bits >> 8) * 2 + 1 - kLatticeOne;
}

float fromLattice(std::int64_t n) { return static_cast<float>(n) * kLatticeScale; }

constexpr double kMaxUnit24 = 16777215.0;  // 2^24 - 1: the top 24 bits map onto [0, 1]

}  // namespace

std::uint32_t RandomStream::below(std::uint32_t bound) {
    // Multiply-and-shift with rejection of the few low products that would bias the result.
    std::uint64_t product = std::uint64_t{nextU32()} * bound;
    auto low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        std::uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            product = std::uint64_t{nextU32()} * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

int RandomStream::range(int first, int second) {
    // Unsigned arithmetic: the span of INT_MIN..INT_MAX does not fit an int, but does fit 32 bits.
    auto f = static_cast<std::uint32_t>(first);
    auto s = static_cast<std::uint32_t>(second);
    if (first < second) return static_cast<int>(f + below(s - f));
    if (first > second) return static_cast<int>(f - below(f - s));
    return first;
}

float RandomStream::value() {
    return static_cast<float>(static_cast<double>(nextU32() >> 8) / kMaxUnit24);
}

float RandomStream::range(float a, float b) {
    double t = static_cast<double>(nextU32() >> 8) / kMaxUnit24;
    // In double the span of two finite floats cannot overflow; the explicit fma rounds once on
    // every platform, where a plain a + span * t could be fused differently by each compiler.
    double span = static_cast<double>(b) - static_cast<double>(a);
    auto r = static_cast<float>(std::fma(span, t, static_cast<double>(a)));
    return std::clamp(r, std::min(a, b), std::max(a, b));
}

glm::vec2 RandomStream::insideUnitCircle() {
    for (;;) {
        std::int64_t x = latticeCoordinate(nextU32());
        std::int64_t y = latticeCoordinate(nextU32());
        if (x * x + y * y <= kLatticeOneSquared) return {fromLattice(x), fromLattice(y)};
    }
}

glm::vec3 RandomStream::insideUnitSphere() {
    for (;;) {
        std::int64_t x = latticeCoordinate(nextU32());
        std::int64_t y = latticeCoordinate(nextU32());
        std::int64_t z = latticeCoordinate(nextU32());
        if (x * x + y * y + z * z <= kLatticeOneSquared) return {fromLattice(x), fromLattice(y), fromLattice(z)};
    }
}

glm::vec3 RandomStream::onUnitSphere() {
    for (;;) {
        std::int64_t x = latticeCoordinate(nextU32());
        std::int64_t y = latticeCoordinate(nextU32());
        std::int64_t z = latticeCoordinate(nextU32());
        std::int64_t r2 = x * x + y * y + z * z;
        // Points near the centre are skipped: the lattice is too coarse there to give every
        // direction an equal chance.
        if (r2 > kLatticeOneSquared || r2 < kLatticeOneSquared / 64) continue;
        // sqrt and division are correctly rounded everywhere, so the result is reproducible.
        double length = std::sqrt(static_cast<double>(r2));
        return {static_cast<float>(static_cast<double>(x) / length), static_cast<float>(static_cast<double>(y) / length),
                static_cast<float>(static_cast<double>(z) / length)};
    }
}

}  // namespace rl

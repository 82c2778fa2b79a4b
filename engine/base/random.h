#pragma once
// Seeded random numbers. A given seed yields the same values, bit for bit, on every platform,
// compiler and standard library, so a recorded run (the headless runner's --seed) replays
// exactly. Not for anything security related.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace rl {

// One independent sequence of random numbers. A plain value: copying it forks the sequence,
// and the copy continues with the same values as the original.
class RandomStream {
public:
    static constexpr std::uint64_t kDefaultSequence = 0xda3e39cb94b95bdbULL;

    // Same as seeding with 1.
    constexpr RandomStream() { seed(1); }
    // Streams with different sequence numbers are independent even when seeded alike.
    constexpr explicit RandomStream(std::uint64_t s, std::uint64_t sequence = kDefaultSequence) { seed(s, sequence); }

    constexpr void seed(std::uint64_t s, std::uint64_t sequence = kDefaultSequence) {
        state_ = 0;
        inc_ = (sequence << 1) | 1;
        nextU32();
        state_ += s;
        nextU32();
    }

    // All 32 bits uniformly random (PCG32 XSH-RR).
    constexpr std::uint32_t nextU32() {
        std::uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
        auto rot = static_cast<std::uint32_t>(old >> 59);
        return (shifted >> rot) | (shifted << ((32 - rot) & 31));
    }

    // Uniform in [first, second) when first < second, in (second, first] when first > second
    // (so range(5, 1) is one of 5, 4, 3, 2); first when they are equal. Any pair of ints works.
    int range(int first, int second);
    // Uniform between a and b, both included, in either order. Bounds must be finite.
    float range(float a, float b);
    // Uniform in [0, 1], both ends included.
    float value();

    // Uniform over the unit disc, its rim included.
    glm::vec2 insideUnitCircle();
    // Uniform over the unit ball, its surface included.
    glm::vec3 insideUnitSphere();
    // Uniform direction: a point on the unit sphere (length 1 within float rounding).
    glm::vec3 onUnitSphere();

    bool operator==(const RandomStream&) const = default;

private:
    // Uniform in [0, bound); bound must not be 0.
    std::uint32_t below(std::uint32_t bound);

    std::uint64_t state_ = 0;
    std::uint64_t inc_ = 1;
};

// The process-wide stream, for gameplay code that just wants "a random number". It starts
// seeded with 1. It is not thread safe: use it from the main thread, and give worker threads
// their own RandomStream.
class Random {
public:
    static void seed(std::uint64_t s) { stream_.seed(s); }
    static int range(int first, int second) { return stream_.range(first, second); }
    static float range(float a, float b) { return stream_.range(a, b); }
    static float value() { return stream_.value(); }
    static glm::vec2 insideUnitCircle() { return stream_.insideUnitCircle(); }
    static glm::vec3 insideUnitSphere() { return stream_.insideUnitSphere(); }
    static glm::vec3 onUnitSphere() { return stream_.onUnitSphere(); }

private:
    static inline constinit RandomStream stream_{};
};

}  // namespace rl

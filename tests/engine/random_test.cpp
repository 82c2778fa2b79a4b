/*
 * Pins down the behaviour of the seeded random stream and of the global generator built on the
 * same draws. Exact-value tests fix the raw output and the mappings onto ranges, discs and
 * spheres, while the others check bounds, reachability, seeding and rough uniformity over many
 * draws. Each test seeds its own stream, so results repeat from run to run and do not depend on
 * test order. Every draw advances the stream, so within a test the order of calls is part of what
 * is checked.
 */
#include "engine/base/random.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <array>
#include <bit>
#include <climits>
#include <cfloat>
#include <cmath>
#include <set>
#include <vector>

namespace rl {
namespace {

TEST(RandomStream, MatchesThePcg32ReferenceOutput) {
    // The published first outputs of PCG32 seeded with state 42, sequence 54: if these match,
    // every platform produces the same numbers from the same seed.
    RandomStream s(42, 54);
    const std::array<std::uint32_t, 6> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (std::uint32_t e : expected) EXPECT_EQ(s.nextU32(), e);
}

TEST(RandomStream, DerivedValuesArePinned) {
    // Recorded runs replay only if every mapping gives these exact bits on every build; a
    // change here breaks old recordings, so it must be deliberate.
    RandomStream s(2024);
    // All draws below share one stream, so adding, removing or reordering a call shifts every
    // expected value after it.
    EXPECT_EQ(s.range(-1000, 1000), 519);
    EXPECT_EQ(s.range(1000, -1000), 164);
    // Comparing bit patterns also tells 0.0 from -0.0, which float equality would treat as the
    // same.
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    EXPECT_EQ(bits(s.value()), 0x3efb973du);
    EXPECT_EQ(bits(s.range(-5.0f, 5.0f)), 0xc020bde6u);
    EXPECT_EQ(bits(s.range(1e-3f, -7.5f)), 0xc077e5a9u);
    glm::vec2 c = s.insideUnitCircle();
    EXPECT_EQ(bits(c.x), 0xbeb6f686u);
    EXPECT_EQ(bits(c.y), 0x3e9d3636u);
    glm::vec3 b = s.insideUnitSphere();
    EXPECT_EQ(bits(b.x), 0xbe9c8076u);
    EXPECT_EQ(bits(b.y), 0xbec4d092u);
    EXPECT_EQ(bits(b.z), 0x3edd00feu);
    glm::vec3 d = s.onUnitSphere();
    EXPECT_EQ(bits(d.x), 0xbee54f13u);
    EXPECT_EQ(bits(d.y), 0xbed5f614u);
    EXPECT_EQ(bits(d.z), 0x3f4a5997u);
}

TEST(RandomStream, DefaultIsSeedOne) {
    EXPECT_EQ(RandomStream(), RandomStream(1));
    RandomStream reseeded(99);
    // Moves the state on first, so that seed(1) has to discard both the old seed and the progress
    // made.
    reseeded.nextU32();
    reseeded.seed(1);
    EXPECT_EQ(reseeded, RandomStream(1));
}

// The first bound is included and the second excluded, whichever is larger: (5, 1) gives 5, 4, 3,
// 2. Equal bounds give that one value.
struct IntRangeCase {
    int first;
    int second;
    std::set<int> expected;  // every value the range can give
};

TEST(RandomStream, IntRangeGivesExactlyTheValuesBetweenItsBounds) {
    // The cases at INT_MIN and INT_MAX matter because arithmetic such as second + 1 would overflow
    // there.
    const std::vector<IntRangeCase> cases = {
        {0, 1, {0}},
        {1, 5, {1, 2, 3, 4}},
        {5, 1, {5, 4, 3, 2}},
        {-2, 2, {-2, -1, 0, 1}},
        {2, -2, {2, 1, 0, -1}},
        {3, 3, {3}},
        {-7, -7, {-7}},
        {INT_MIN, INT_MIN + 3, {INT_MIN, INT_MIN + 1, INT_MIN + 2}},
        {INT_MAX - 3, INT_MAX, {INT_MAX - 3, INT_MAX - 2, INT_MAX - 1}},
        {INT_MAX, INT_MAX - 3, {INT_MAX, INT_MAX - 1, INT_MAX - 2}},
        {INT_MIN + 3, INT_MIN, {INT_MIN + 3, INT_MIN + 2, INT_MIN + 1}},
        {INT_MAX, INT_MAX, {INT_MAX}},
    };
    RandomStream s(2024);
    for (const IntRangeCase& c : cases) {
        std::set<int> seen;
        // With at most four possible values, 400 uniform draws practically never miss one, so the
        // set comparison catches missing values as well as stray ones.
        for (int i = 0; i < 400; ++i) seen.insert(s.range(c.first, c.second));
        EXPECT_EQ(seen, c.expected) << "range(" << c.first << ", " << c.second << ")";
    }
}

TEST(RandomStream, IntRangeSpanningAllIntsStaysInsideAndExcludesTheSecondBound) {
    RandomStream s(5);
    bool negative = false, positive = false;
    for (int i = 0; i < 10000; ++i) {
        // The distance between these bounds is 2^32 - 1, which does not fit in an int, so a signed
        // subtraction would overflow.
        int up = s.range(INT_MIN, INT_MAX);
        EXPECT_NE(up, INT_MAX);
        negative |= up < 0;
        positive |= up > 0;
        EXPECT_NE(s.range(INT_MAX, INT_MIN), INT_MIN);
    }
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
}

TEST(RandomStream, FloatRangeStaysBetweenItsBoundsInEitherOrder) {
    // Unlike the int version, both bounds may be returned. The width of -FLT_MAX to FLT_MAX
    // overflows to infinity in float, and the two FLT_TRUE_MIN bounds are neighbours with no float
    // between them.
    const std::vector<std::pair<float, float>> cases = {
        {0.0f, 1.0f}, {1.0f, 0.0f}, {-3.0f, 3.0f}, {2.5f, 2.5f}, {-FLT_MAX, FLT_MAX}, {FLT_MAX, -FLT_MAX},
        {1e-30f, 1e30f}, {-0.001f, -0.002f}, {FLT_TRUE_MIN, 2 * FLT_TRUE_MIN},
    };
    RandomStream s(77);
    for (auto [a, b] : cases) {
        float lo = std::min(a, b), hi = std::max(a, b);
        for (int i = 0; i < 2000; ++i) {
            float v = s.range(a, b);
            // A NaN fails both comparisons, so it is caught here too.
            ASSERT_TRUE(v >= lo && v <= hi) << v << " from range(" << a << ", " << b << ")";
        }
    }
    for (int i = 0; i < 2000; ++i) {
        float v = s.value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

TEST(RandomStream, FloatBoundsAreBothReachable) {
    // These seeds were found by search: the first draw after seeding them is the lowest and the
    // highest possible one.
    constexpr std::uint64_t lowestFirst = 15621964, highestFirst = 7263974;
    const std::vector<std::pair<float, float>> cases = {{0.0f, 1.0f}, {1.0f, 0.0f}, {-3.5f, 12.25f}, {-FLT_MAX, FLT_MAX}};
    EXPECT_EQ(RandomStream(lowestFirst).value(), 0.0f);
    EXPECT_EQ(RandomStream(highestFirst).value(), 1.0f);
    for (auto [a, b] : cases) {
        // The lowest draw gives the first bound, not the smaller one: range(1, 0) must return 1
        // here. Each check builds a fresh stream because only its first draw is the extreme one.
        EXPECT_EQ(RandomStream(lowestFirst).range(a, b), a) << a << ", " << b;
        EXPECT_EQ(RandomStream(highestFirst).range(a, b), b) << a << ", " << b;
    }
}

// Collects 8 rounds of 11 floats, 88 in all, using every kind of draw. It advances the caller's
// stream; the ints stay within 1000 of zero, so their conversion to float is exact.
std::vector<float> drawMixed(RandomStream& s) {
    std::vector<float> out;
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<float>(s.range(-1000, 1000)));
        out.push_back(s.range(-5.0f, 5.0f));
        out.push_back(s.value());
        glm::vec2 c = s.insideUnitCircle();
        glm::vec3 b = s.insideUnitSphere();
        glm::vec3 d = s.onUnitSphere();
        out.insert(out.end(), {c.x, c.y, b.x, b.y, b.z, d.x, d.y, d.z});
    }
    return out;
}

TEST(RandomStream, SameSeedGivesTheSameSequence) {
    RandomStream a(123456789), b(123456789);
    // Leaves a partway through its sequence, so the fork below must carry the current state and
    // not just the seed.
    EXPECT_EQ(drawMixed(a), drawMixed(b));
    // A copy is a fork: it continues exactly where the original is.
    RandomStream fork = a;
    EXPECT_EQ(drawMixed(fork), drawMixed(a));
}

TEST(RandomStream, DifferentSeedsGiveDifferentSequences) {
    // 0, 1 << 32 and 1 << 63 share the same low 32 bits, so a seed cut to 32 bits would make them
    // collide.
    const std::vector<std::uint64_t> seeds = {0, 1, 2, 3, 42, 0xffffffffffffffffULL, 1ULL << 32, 1ULL << 63};
    std::set<std::vector<float>> sequences;
    for (std::uint64_t seed : seeds) {
        RandomStream s(seed);
        sequences.insert(drawMixed(s));
    }
    // The set drops duplicates, so the sizes match only if all sequences differ.
    EXPECT_EQ(sequences.size(), seeds.size());
    // The same seed on another sequence number is another sequence too.
    RandomStream a(7, 1), b(7, 2);
    EXPECT_NE(drawMixed(a), drawMixed(b));
}

TEST(Random, IsTheGlobalStreamAndReseeds) {
    // The global stream keeps its state between calls, so it is seeded here before being compared
    // with the mirror.
    Random::seed(31337);
    RandomStream mirror(31337);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::range(0, 100), mirror.range(0, 100));
        EXPECT_EQ(Random::range(-1.0f, 1.0f), mirror.range(-1.0f, 1.0f));
        EXPECT_EQ(Random::value(), mirror.value());
        EXPECT_EQ(Random::insideUnitCircle(), mirror.insideUnitCircle());
        EXPECT_EQ(Random::insideUnitSphere(), mirror.insideUnitSphere());
        EXPECT_EQ(Random::onUnitSphere(), mirror.onUnitSphere());
    }
}

TEST(RandomStream, InsideUnitCircleStaysInTheDiscAndCoversEveryQuadrant) {
    RandomStream s(9);
    std::array<int, 4> quadrants{};
    bool nearRim = false;
    for (int i = 0; i < 4000; ++i) {
        glm::vec2 p = s.insideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f) << p.x << ", " << p.y;
        // Builds an index from the signs: bit 0 for negative x, bit 1 for negative y, so (-0.3,
        // 0.5) counts in quadrant 1.
        ++quadrants[(p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0)];
        // The ring beyond 0.99 is about 2% of the disc's area, so roughly 80 of the 4000 points
        // should land there.
        nearRim |= glm::length(p) > 0.99f;
    }
    // Each quadrant holds a quarter of the disc: expect about 1000 points in each.
    for (int q : quadrants) EXPECT_GT(q, 800);
    EXPECT_TRUE(nearRim);
}

TEST(RandomStream, SpherePointsStayInsideOrOnTheSphereAndCoverEveryOctant) {
    RandomStream s(10);
    std::array<int, 8> inside{}, on{};
    auto octant = [](glm::vec3 p) { return (p.x < 0 ? 1 : 0) + (p.y < 0 ? 2 : 0) + (p.z < 0 ? 4 : 0); };
    for (int i = 0; i < 8000; ++i) {
        glm::vec3 p = s.insideUnitSphere();
        ASSERT_LE(glm::dot(p, p), 1.0f);
        ++inside[octant(p)];
        glm::vec3 d = s.onUnitSphere();
        // Rounding can leave the length slightly off 1, hence a tolerance here but none for the
        // points inside.
        ASSERT_NEAR(glm::length(d), 1.0f, 1e-6f);
        ++on[octant(d)];
    }
    for (int i = 0; i < 8; ++i) {
        // 8000 points over 8 octants average 1000 each, so 800 leaves room for chance.
        EXPECT_GT(inside[i], 800) << "octant " << i;
        EXPECT_GT(on[i], 800) << "octant " << i;
    }
}

TEST(RandomStream, DrawsAreRoughlyUniform) {
    // Fixed seed, so this never flakes; the tolerance is wide enough for any decent generator
    // and tight enough to catch a biased mapping onto the range.
    RandomStream s(4242);
    constexpr int buckets = 6, perBucket = 10000;
    std::array<int, buckets> ints{}, downward{}, floats{};
    for (int i = 0; i < buckets * perBucket; ++i) {
        ++ints[s.range(0, buckets)];
        // range(6, 0) gives 6 down to 1; subtracting from 6 turns that into the valid indices 0 to
        // 5.
        ++downward[buckets - s.range(buckets, 0)];
        // value() can return exactly 1.0, which would give index 6, so it is clamped into the last
        // bucket.
        ++floats[std::min(buckets - 1, static_cast<int>(s.value() * buckets))];
    }
    for (int b = 0; b < buckets; ++b) {
        // The tolerance is 500 either way, over five standard deviations (about 91) for 60000
        // uniform draws.
        EXPECT_NEAR(ints[b], perBucket, perBucket / 20) << "bucket " << b;
        EXPECT_NEAR(downward[b], perBucket, perBucket / 20) << "bucket " << b;
        EXPECT_NEAR(floats[b], perBucket, perBucket / 20) << "bucket " << b;
    }
}

}  // namespace
}  // namespace rl

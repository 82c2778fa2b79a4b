/*
 * GoogleTest cases that pin down the engine's vector, quaternion, angle, damping and matrix
 * functions: first the axis and Euler conventions, then building and interpolating rotations,
 * scalars, damping, vectors and matrices, and last degenerate input. Most tests walk a local table
 * of inputs and expected results and print the offending row on failure. The helpers at the top
 * turn the engine's own approximate comparisons into assertion results that show both values.
 * Rotations are mostly compared as rotations rather than by component, because q and -q turn
 * vectors identically and different Euler triples can describe one orientation.
 */
#include "engine/base/math.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rl {
namespace {

std::string str(Vec3 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return s.str();
}

std::string str(Quat q) {
    std::ostringstream s;
    s << "[w " << q.w << ", " << q.x << ", " << q.y << ", " << q.z << "]";
    return s.str();
}

::testing::AssertionResult vecNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    if (approxEqual(actual, expected, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " is not within " << eps << " of " << str(expected);
}

::testing::AssertionResult sameRot(Quat actual, Quat expected, float epsDegrees = 1e-2f) {
    // sameRotation accepts q against -q, so a test using this helper cannot tell which of the two
    // signs a function returned.
    if (sameRotation(actual, expected, epsDegrees)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << str(actual) << " differs from " << str(expected) << " by "
                                         << angle(actual, expected) << " degrees";
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }
// Checks length alone, to within 1e-5. A NaN length fails too, because comparisons with NaN are
// false.
bool unit(Quat q) { return std::fabs(glm::length(q) - 1.0f) < 1e-5f; }

// Equal modulo 360 degrees.
bool sameAngle(float a, float b, float eps) { return std::fabs(deltaAngle(a, b)) <= eps; }

// Four independent normal samples, once normalised, give directions spread evenly over the
// quaternion sphere, so no orientation is favoured. The fixed seed makes a failure repeat from run
// to run of the same build.
std::vector<Quat> randomRotations(int count) {
    std::mt19937 rng(1234);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<Quat> out;
    for (int i = 0; i < count; ++i) out.push_back(normalizeSafe(Quat(n(rng), n(rng), n(rng), n(rng))));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Conventions

TEST(MathConventions, EulerAnglesTurnVectorsTheWayTheWorldAxesDefine) {
    // A 30 degree pitch splits a unit forward into sin 30 = 0.5 of height and cos 30, about 0.866,
    // of remaining forward. The two pitch rows differ just in the sign of the height, because
    // negative pitch looks up.
    const float c30 = std::cos(30.0f * kDegToRad);
    struct Case {
        const char* what;
        Vec3 euler;
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {"yaw +90 turns forward to the right", {0, 90, 0}, kForward, kRight},
        {"yaw -90 turns forward to the left", {0, -90, 0}, kForward, kLeft},
        {"yaw +90 turns right to the back", {0, 90, 0}, kRight, kBack},
        {"yaw 180 turns round", {0, 180, 0}, kForward, kBack},
        {"pitch -30 looks up", {-30, 0, 0}, kForward, {0, 0.5f, c30}},
        {"pitch +30 looks down", {30, 0, 0}, kForward, {0, -0.5f, c30}},
        {"pitch -90 looks straight up", {-90, 0, 0}, kForward, kUp},
        {"roll keeps forward", {0, 0, 45}, kForward, kForward},
        {"roll +90 lifts the right side up", {0, 0, 90}, kRight, kUp},
        {"yaw keeps up", {0, 123, 0}, kUp, kUp},
        {"pitch then yaw: look up while facing right", {-30, 90, 0}, kForward, {c30, 0.5f, 0}},
        // Roll lifts right to up, pitching up tips that to back, turning right swings it left.
        {"roll is applied before pitch and yaw", {-90, 90, 90}, kRight, kLeft},
    };
    for (const Case& c : cases) EXPECT_TRUE(vecNear(fromEuler(c.euler) * c.in, c.out)) << c.what;
}

// At yaw 30 forward is (0.5, 0, 0.866), so right must be (0.866, 0, -0.5). Code that derives right
// from a level forward this way relies on both the swap and the sign.
TEST(MathConventions, RightOfALevelForwardIsForwardZNegatedForwardX) {
    for (float yaw : {0.0f, 30.0f, 90.0f, 135.0f, 180.0f, -60.0f, 270.0f}) {
        const Quat q = fromEuler(0, yaw, 0);
        const Vec3 f = q * kForward;
        EXPECT_TRUE(vecNear(q * kRight, Vec3(f.z, 0, -f.x))) << "yaw " << yaw;
        // The operand order matters: cross(up, forward) gives right, while cross(forward, up)
        // would give left.
        EXPECT_TRUE(vecNear(glm::cross(kUp, f), q * kRight)) << "yaw " << yaw;
    }
}

TEST(MathConventions, EulerAppliesRollThenPitchThenYaw) {
    const Vec3 cases[] = {{10, 20, 30}, {-45, 135, 60}, {80, -170, -25}, {200, 45, 300}, {-30, 90, 15}};
    for (Vec3 e : cases) {
        // A quaternion product acts on a vector from right to left, so the roll about forward
        // comes first, then the pitch about right, then the yaw about up.
        const Quat byHand = angleAxis(e.y, kUp) * angleAxis(e.x, kRight) * angleAxis(e.z, kForward);
        EXPECT_TRUE(sameRot(fromEuler(e), byHand, 1e-3f)) << str(e);
        EXPECT_TRUE(sameRot(fromEuler(e.x, e.y, e.z), byHand, 1e-3f)) << str(e);
        // Guard the test itself: these angles tell the orders apart.
        const Quat otherOrder = angleAxis(e.x, kRight) * angleAxis(e.y, kUp) * angleAxis(e.z, kForward);
        // New rows need a non-zero pitch and a non-zero yaw. With either at 0 the two products are
        // the same rotation, and this check would fail.
        EXPECT_FALSE(sameRotation(byHand, otherOrder, 1.0f)) << str(e);
    }
}

TEST(MathConventions, AngleAxisAboutYTurnsRightAndIgnoresAxisLength) {
    EXPECT_TRUE(vecNear(angleAxis(90, kUp) * kForward, kRight));
    EXPECT_TRUE(vecNear(angleAxis(90, Vec3(0, 5, 0)) * kForward, kRight));
    // Matches the Euler convention, where pitch -90 also sends forward to up.
    EXPECT_TRUE(vecNear(angleAxis(-90, kRight) * kForward, kUp));
    // A zero axis has no direction to normalise, so the expected answer is no turn at all,
    // whatever the angle.
    EXPECT_TRUE(sameRot(angleAxis(45, kZero3), kIdentity));
    EXPECT_TRUE(unit(angleAxis(33, Vec3(1, 2, 3))));
}

// ---------------------------------------------------------------------------------------------
// Euler read-back

TEST(MathEuler, ReadBackIsTheSameRotationOverAGridIncludingThePoles) {
    // The poles are pitch 90 and -90, where forward is vertical. 270 and 450 are the same two
    // poles one turn on, and values such as 89.999 sit just beside them, where extracting angles
    // is least stable. With the yaws and rolls below this makes 16 * 8 * 5 = 640 combinations.
    const float pitches[] = {-90, -89.999f, -89.5f, -60, -1, 0, 30, 89.9f, 89.999f, 90, 91, 135, 180, 269.99f, 270, 450};
    const float yaws[] = {0, 45, 90, 179.5f, 180, -30, 270, 359.99f};
    const float rolls[] = {0, 15, -90, 180, 300};
    for (float x : pitches)
        for (float y : yaws)
            for (float z : rolls) {
                const Quat q = fromEuler(x, y, z);
                const Vec3 e = toEuler(q);
                // The angles themselves may legitimately differ here, so the rotation is compared.
                // Pitch 135 with no yaw or roll, for example, is the same orientation as pitch 45,
                // yaw 180, roll 180.
                EXPECT_TRUE(sameRot(fromEuler(e), q)) << "euler " << str(Vec3(x, y, z)) << " read " << str(e);
                for (int i = 0; i < 3; ++i) {
                    // Each component must lie in the half-open range from 0 up to but excluding
                    // 360. These two checks are separate from the rotation check because an angle
                    // of 360 or -10 would still rebuild the right rotation.
                    EXPECT_GE(e[i], 0.0f) << str(Vec3(x, y, z));
                    EXPECT_LT(e[i], 360.0f) << str(Vec3(x, y, z));
                }
            }
}

TEST(MathEuler, ReadBackIsTheSameRotationForArbitraryAndUnnormalisedQuaternions) {
    for (const Quat& q : randomRotations(500)) {
        EXPECT_TRUE(sameRot(fromEuler(toEuler(q)), q)) << str(q);
        // Length 3 and, below, a negated sign: neither changes the rotation a quaternion stands
        // for, so reading back must not depend on them.
        EXPECT_TRUE(sameRot(fromEuler(toEuler(q * 3.0f)), q)) << str(q);
        EXPECT_TRUE(sameRot(fromEuler(toEuler(-q)), q)) << str(q);
    }
}

TEST(MathEuler, ReadBackGivesTheOriginalAnglesAwayFromThePoles) {
    // Each pitch is within 85 degrees of level (300 is -60). There a rotation has a single triple
    // with pitch between -90 and 90, so the three angles can be compared one by one, modulo full
    // turns.
    const float pitches[] = {-85, -45, -10, 0, 5, 60, 85, 300};
    const float yaws[] = {0, 10, 90, 179, 181, -45, 359};
    const float rolls[] = {0, 20, -120, 179, 270};
    for (float x : pitches)
        for (float y : yaws)
            for (float z : rolls) {
                const Vec3 e = toEuler(fromEuler(x, y, z));
                EXPECT_TRUE(sameAngle(e.x, x, 1e-3f) && sameAngle(e.y, y, 1e-3f) && sameAngle(e.z, z, 1e-3f))
                    << "euler " << str(Vec3(x, y, z)) << " read " << str(e);
            }
}

TEST(MathEuler, ReadBackWrapsIntoZeroTo360) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-30, -90, 0}, {330, 270, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 0, -45}, {0, 0, 315}},
        {{0, -1e-6f, 0}, {0, 0, 0}},  // 359.999999 rounds to 360 in float; must read as 0
    };
    for (const Case& c : cases) {
        const Vec3 e = toEuler(fromEuler(c.in));
        // A plain comparison with no wrapping, so an angle read as 360 where 0 is expected fails.
        // That is the point of the -1e-6 row.
        EXPECT_TRUE(vecNear(e, c.out, 1e-3f)) << str(c.in) << " read " << str(e);
        EXPECT_LT(e.y, 360.0f) << str(c.in);
    }
}

// With forward vertical, yaw and roll turn about the same line and just their combination can be
// recovered. Looking down it is yaw - roll: 10 - 20 = -10, read as 350. Looking up it is yaw +
// roll: 10 + 20 = 30. The read-back puts the whole amount in yaw and leaves roll at 0.
TEST(MathEuler, AtThePolesRollIsFoldedIntoYaw) {
    struct Case {
        Vec3 in;
        Vec3 out;
    };
    const Case cases[] = {
        {{-90, 30, 0}, {270, 30, 0}},
        {{90, 10, 0}, {90, 10, 0}},
        {{90, 10, 20}, {90, 350, 0}},   // looking down, yaw and roll turn opposite ways
        {{-90, 10, 20}, {270, 30, 0}},  // looking up, they turn the same way
    };
    for (const Case& c : cases) {
        const Vec3 e = toEuler(fromEuler(c.in));
        // Compared modulo 360 because an expected 0 may come back as a value just under 360
        // through rounding.
        EXPECT_TRUE(sameAngle(e.x, c.out.x, 1e-2f) && sameAngle(e.y, c.out.y, 1e-2f) && sameAngle(e.z, c.out.z, 1e-2f))
            << str(c.in) << " read " << str(e);
    }
}

// ---------------------------------------------------------------------------------------------
// Building rotations

TEST(MathLookRotation, ForwardGoesToTheDirectionAndUpStaysUpward) {
    struct Case {
        Vec3 forward;
        Vec3 up;
    };
    // No row has up parallel to forward. The expected up is a normalised projection onto the plane
    // across forward, which would be zero length for such a pair; those belong in the degenerate
    // test below.
    const Case cases[] = {
        {kForward, kUp},        {kBack, kUp},           {kRight, kUp},       {Vec3(1, 0, 1), kUp},
        {Vec3(3, 4, -5), kUp},  {Vec3(0, 1, 1), kUp},   {Vec3(0, -5, 0.1f), kUp},
        {kForward, kRight},     {Vec3(1, 2, 3), Vec3(0, 0, 7)}, {kUp, kForward},
    };
    for (const Case& c : cases) {
        const Quat q = lookRotation(c.forward, c.up);
        const Vec3 f = glm::normalize(c.forward);
        EXPECT_TRUE(unit(q)) << str(c.forward);
        EXPECT_TRUE(vecNear(q * kForward, f)) << str(c.forward);
        const Vec3 up = q * kUp;
        // Up as close as possible to the requested up: it is up's part across forward.
        EXPECT_TRUE(vecNear(up, glm::normalize(projectOnPlane(c.up, f)))) << str(c.forward) << " up " << str(up);
        // With forward and up fixed, this settles the third axis and rules out a mirrored frame.
        EXPECT_TRUE(vecNear(q * kRight, glm::cross(up, f))) << str(c.forward);
    }
}

TEST(MathLookRotation, MatchesYawAndPitchOfTheDirection) {
    EXPECT_TRUE(sameRot(lookRotation(kForward), kIdentity));
    EXPECT_TRUE(sameRot(lookRotation(Vec3(1, 0, 1)), fromEuler(0, 45, 0)));
    EXPECT_TRUE(sameRot(lookRotation(Vec3(0, 1, 1)), fromEuler(-45, 0, 0)));
    // The direction points left and down at equal rates: yaw -90 for left, pitch +45 because
    // positive pitch looks down. The factor 4 shows that the length of forward has no effect.
    EXPECT_TRUE(sameRot(lookRotation(Vec3(-1, -1, 0) * 4.0f), fromEuler(45, -90, 0)));
}

TEST(MathLookRotation, DegenerateInputGivesAValidRotation) {
    // No forward means no rotation, and on the next line a requested up of right must not
    // introduce a roll either.
    EXPECT_TRUE(sameRot(lookRotation(kZero3), kIdentity));
    EXPECT_TRUE(sameRot(lookRotation(kZero3, kRight), kIdentity));
    struct Case {
        Vec3 forward;
        Vec3 up;
    };
    // In these pairs up is parallel or opposite to forward, or zero, so it cannot fix the roll and
    // a replacement has to be chosen.
    const Case parallel[] = {{kUp, kUp}, {kDown, kUp}, {Vec3(0, -3, 0), Vec3(0, 2, 0)},
                             {kForward, kForward}, {kRight, kZero3}, {Vec3(1, 1, 0), Vec3(2, 2, 0)}};
    for (const Case& c : parallel) {
        const Quat q = lookRotation(c.forward, c.up);
        EXPECT_TRUE(finite(q) && unit(q)) << str(c.forward) << " up " << str(c.up);
        // The roll is not checked, since the inputs do not determine it; forward must still be hit
        // exactly enough.
        EXPECT_TRUE(vecNear(q * kForward, glm::normalize(c.forward))) << str(c.forward) << " up " << str(c.up);
    }
    // Straight up behaves like pitching the camera up, not like an arbitrary spin.
    EXPECT_TRUE(sameRot(lookRotation(kUp), fromEuler(-90, 0, 0)));
}

TEST(MathFromToRotation, CarriesFromOntoToByTheSmallestTurn) {
    struct Case {
        Vec3 from;
        Vec3 to;
    };
    // Covers ordinary pairs, nearly equal ones, and opposite ones. Exactly opposite vectors have a
    // zero cross product and so no natural axis, and the almost opposite rows have one so short
    // that normalising it is delicate.
    const Case cases[] = {
        {kForward, kRight},     {kForward, kUp},          {Vec3(1, 2, 3), Vec3(-2, 0.5f, 1)},
        {kRight, kRight * 5.f}, {Vec3(1, 1, 1), Vec3(1, 1, 1.0001f)},
        {kForward, kBack},      {kUp, kDown},              {kRight, kLeft},
        {Vec3(1, 2, 3), Vec3(-2, -4, -6)},
        {kForward, Vec3(1e-4f, 0, -1)},  // almost opposite
        {Vec3(0.3f, 0.9f, -0.2f), Vec3(-0.3f, -0.9f, 0.2001f)},
    };
    for (const Case& c : cases) {
        const Quat q = fromToRotation(c.from, c.to);
        EXPECT_TRUE(unit(q)) << str(c.from) << " -> " << str(c.to);
        EXPECT_TRUE(vecNear(q * glm::normalize(c.from), glm::normalize(c.to))) << str(c.from) << " -> " << str(c.to);
        // Landing on the target is not enough, since an extra twist about the target direction
        // would pass the check above. Forward reaches right by 90 degrees about up, but also by
        // 120 degrees about (1, 1, 1). Requiring the turn to equal the angle between the vectors
        // excludes the longer one.
        EXPECT_NEAR(angle(kIdentity, q), angleBetween(c.from, c.to), 1e-2f) << str(c.from) << " -> " << str(c.to);
    }
}

TEST(MathFromToRotation, EqualZeroAndOppositeVectors) {
    EXPECT_TRUE(sameRot(fromToRotation(kForward, kForward), kIdentity));
    // A zero vector on either side gives no direction to turn from or to, so the result is
    // identity.
    EXPECT_TRUE(sameRot(fromToRotation(kZero3, kForward), kIdentity));
    EXPECT_TRUE(sameRot(fromToRotation(kForward, kZero3), kIdentity));
    // Turning a level direction round spins about up, as a character turning on the spot would.
    EXPECT_TRUE(sameRot(fromToRotation(kForward, kBack), fromEuler(0, 180, 0)));
    EXPECT_TRUE(vecNear(fromToRotation(Vec3(1, 0, 1), Vec3(-1, 0, -1)) * kUp, kUp));
}

// ---------------------------------------------------------------------------------------------
// Interpolating rotations

TEST(MathSlerp, HitsEndpointsAndMovesAtConstantAngularSpeed) {
    const Quat a = fromEuler(10, 20, 30);
    const Quat b = fromEuler(-40, 150, 5);
    const float total = angle(a, b);
    // Guards the test itself: with a small arc, the proportional checks below would fit within
    // their tolerance whatever the speed. ASSERT stops here instead of reporting meaningless
    // passes.
    ASSERT_GT(total, 30.0f);
    EXPECT_TRUE(sameRot(slerp(a, b, 0), a));
    EXPECT_TRUE(sameRot(slerp(a, b, 1), b));
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        const Quat q = slerp(a, b, t);
        EXPECT_TRUE(unit(q));
        // Measured from both ends. On a 100 degree arc, t 0.25 must be 25 degrees from a and 75
        // from b, and since those add up to the whole arc, q cannot have strayed sideways.
        EXPECT_NEAR(angle(a, q), t * total, 1e-2f) << "t " << t;
        EXPECT_NEAR(angle(q, b), (1 - t) * total, 1e-2f) << "t " << t;
    }
}

TEST(MathSlerp, ClampsTUnlessUnclamped) {
    const Quat a = fromEuler(0, 0, 0);
    const Quat b = fromEuler(0, 60, 0);
    EXPECT_TRUE(sameRot(slerp(a, b, -1), a));
    EXPECT_TRUE(sameRot(slerp(a, b, 3), b));
    // 1.5 * 60 = 90 and, below, -0.5 * 60 = -30: the unclamped form continues at the same rate
    // beyond either end.
    EXPECT_TRUE(sameRot(slerpUnclamped(a, b, 1.5f), fromEuler(0, 90, 0)));
    EXPECT_TRUE(sameRot(slerpUnclamped(a, b, -0.5f), fromEuler(0, -30, 0)));
}

TEST(MathSlerp, BothInterpolationsTakeTheShortestPath) {
    const Quat a = fromEuler(0, 10, 0);
    const Quat b = fromEuler(0, 350, 0);  // 20 degrees away the short way
    // Both signs of b describe the same orientation, but blending towards the wrong one would
    // travel the long way through yaw 180. The short way from 10 to 350 passes 0, so the midpoint
    // is identity for either sign.
    for (Quat bRep : {b, -b}) {
        EXPECT_TRUE(sameRot(slerp(a, bRep, 0.5f), kIdentity)) << str(bRep);
        EXPECT_TRUE(sameRot(nlerp(a, bRep, 0.5f), kIdentity)) << str(bRep);
        // A quarter of the 20 degree arc.
        EXPECT_NEAR(angle(a, slerp(a, bRep, 0.25f)), 5.0f, 1e-2f);
    }
}

TEST(MathNlerp, HitsEndpointsMidpointAndClamps) {
    const Quat a = fromEuler(30, -20, 0);
    const Quat b = fromEuler(-60, 100, 45);
    EXPECT_TRUE(sameRot(nlerp(a, b, 0), a));
    EXPECT_TRUE(sameRot(nlerp(a, b, 1), b));
    EXPECT_TRUE(sameRot(nlerp(a, b, -2), a));
    EXPECT_TRUE(sameRot(nlerp(a, b, 5), b));
    // By symmetry a normalised linear blend meets the constant-speed one exactly at the midpoint.
    // Elsewhere the two move at different rates, so at t 0.3 below just the length is checked.
    EXPECT_TRUE(sameRot(nlerp(a, b, 0.5f), slerp(a, b, 0.5f)));
    EXPECT_TRUE(unit(nlerp(a, b, 0.3f)));
}

TEST(MathSlerp, NearlyEqualRotationsStayFiniteAndUnit) {
    const Quat a = fromEuler(10, 20, 30);
    // One ten-thousandth of a degree apart. The textbook slerp formula divides by the sine of the
    // angle between its inputs, which is close to 0 here and exactly 0 for a against itself.
    const Quat b = angleAxis(1e-4f, kUp) * a;
    for (float t : {0.0f, 0.5f, 1.0f}) {
        EXPECT_TRUE(finite(slerp(a, b, t)) && unit(slerp(a, b, t)));
        EXPECT_TRUE(finite(slerp(a, a, t)) && unit(slerp(a, a, t)));
        // The components are opposite although the rotation is the same, so the blend must not
        // cancel to zero at t 0.5.
        EXPECT_TRUE(sameRot(slerp(a, -a, t), a));
    }
}

TEST(MathRotation, AngleIsAccurateForTinyAndHalfTurnsAndIgnoresSign) {
    struct Case {
        Quat a;
        Quat b;
        float degrees;
    };
    const Quat q = fromEuler(20, 40, 60);
    // The tiny rows exclude taking an arccosine of the dot product: the half angle for 0.005
    // degrees has a cosine about 1e-9 below 1, which a float rounds to 1, giving 0. The 270 degree
    // row reads 90 because the result is the shorter way round, at most 180.
    const Case cases[] = {
        {q, q, 0},
        {q, -q, 0},
        {kIdentity, angleAxis(0.005f, kUp), 0.005f},
        {q, angleAxis(0.02f, kRight) * q, 0.02f},
        {kIdentity, angleAxis(90, Vec3(1, 1, 0)), 90},
        {kIdentity, angleAxis(180, kUp), 180},
        {kIdentity, angleAxis(270, kUp), 90},
        {q, -(angleAxis(135, kForward) * q), 135},
    };
    for (const Case& c : cases) EXPECT_NEAR(angle(c.a, c.b), c.degrees, 1e-3f) << str(c.a) << " " << str(c.b);
    EXPECT_TRUE(sameRotation(q, -q));
    // Fixes an upper bound on the default tolerance: 0.05 degrees must already count as different.
    EXPECT_FALSE(sameRotation(q, angleAxis(0.05f, kUp) * q));
}

TEST(MathRotateTowards, StepsByTheLimitAndNeverOvershoots) {
    const Quat target = fromEuler(-20, 130, 10);
    Quat q = kIdentity;
    float remaining = angle(q, target);
    const float step = 7.0f;
    // The cap keeps a broken step from looping forever. 40 * 7 = 280 degrees exceeds the largest
    // possible angle of 180, so a correct implementation finishes within it.
    for (int i = 0; i < 40 && remaining > 0.0f; ++i) {
        const Quat next = rotateTowards(q, target, step);
        const float left = angle(next, target);
        // A full step while more than 7 degrees remain, then whatever is left. Together with the
        // next check this shows that the step went along the shortest arc.
        EXPECT_NEAR(angle(q, next), std::min(step, remaining), 1e-2f) << "step " << i;
        EXPECT_NEAR(left, std::max(0.0f, remaining - step), 1e-2f) << "step " << i;
        q = next;
        remaining = left;
    }
    // Exact comparison on purpose: the last step must return the target itself, so that callers
    // can test for arrival with equality.
    EXPECT_EQ(remaining, 0.0f);
    EXPECT_EQ(rotateTowards(target, target, 5), target);
    EXPECT_EQ(rotateTowards(kIdentity, target, 1000), target);
}

TEST(MathRotateTowards, NegativeLimitTurnsAway) {
    const Quat from = fromEuler(0, 20, 0);
    const Quat to = fromEuler(0, 50, 0);
    // Yaw 20 heading for 50 with a limit of -10 backs off to 10.
    EXPECT_TRUE(sameRot(rotateTowards(from, to, -10), fromEuler(0, 10, 0)));
}

// ---------------------------------------------------------------------------------------------
// Scalars

TEST(MathScalar, DeltaAngleIsTheShortestSignedDifference) {
    struct Case {
        float current, target, delta;
    };
    // The result lies above -180 and up to 180 inclusive. A half turn is therefore +180 from
    // either side, as in 0 to -180, while 0 to 181 becomes -179.
    const Case cases[] = {
        {179, -179, 2}, {-179, 179, -2}, {0, 180, 180}, {180, 0, 180},    {0, -180, 180},
        {10, -170, 180}, {0, 540, 180},  {10, 20, 10},  {20, 10, -10},    {0, 360, 0},
        {720, 10, 10},   {0, 181, -179}, {0, 179, 179}, {350, 10, 20},    {-1e-6f, 0, 1e-6f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(deltaAngle(c.current, c.target), c.delta, 1e-4f) << c.current << " -> " << c.target;
    // 7.5 is exact in binary, so d does not drift and lands on -180 and 180 precisely, the two
    // edges of the range.
    for (float d = -720; d <= 720; d += 7.5f) {
        const float r = deltaAngle(33, 33 + d);
        EXPECT_TRUE(r > -180 && r <= 180) << d;
        // The result may differ from d by whole turns and nothing else. For d = 187.5 it is
        // -172.5, and the difference of -360 has remainder 0.
        EXPECT_NEAR(std::remainder(r - d, 360.0f), 0.0f, 1e-3f) << d;
    }
}

TEST(MathScalar, RepeatAndPingPongStayInRange) {
    struct Case {
        float t, length, repeated, ponged;
    };
    // Repeat wraps upwards for negative input: -0.5 with length 2 gives 1.5. Ping-pong has a
    // period of twice the length: 3 is one past the turning point at 2, so it reads 1, and 2
    // itself reads 2 where repeat gives 0. A length of zero or below yields 0 from both.
    const Case cases[] = {
        {0, 2, 0, 0}, {0.5f, 2, 0.5f, 0.5f}, {3, 2, 1, 1}, {5, 2, 1, 1}, {-1, 2, 1, 1},
        {4, 2, 0, 0}, {2, 2, 0, 2}, {-0.5f, 2, 1.5f, 0.5f}, {7, 0, 0, 0}, {7, -3, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(repeat(c.t, c.length), c.repeated, 1e-5f) << c.t << " " << c.length;
        EXPECT_NEAR(pingPong(c.t, c.length), c.ponged, 1e-5f) << c.t << " " << c.length;
    }
    // Adding 360 to -1e-7 rounds to exactly 360 in float, so a plain wrap would return the
    // excluded upper end.
    for (float t : {-1e-7f, -1e-30f, 359.99999f, 720.0f, -720.0f, 1e7f}) {
        EXPECT_GE(repeat(t, 360), 0.0f) << t;
        EXPECT_LT(repeat(t, 360), 360.0f) << t;
    }
}

TEST(MathScalar, LerpFamilyClampsAndInverts) {
    EXPECT_FLOAT_EQ(lerp(2, 6, 0.25f), 3);
    EXPECT_FLOAT_EQ(lerp(2, 6, -1), 2);
    EXPECT_FLOAT_EQ(lerp(2, 6, 2), 6);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 6, 2), 10);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 6, -0.5f), 0);
    EXPECT_FLOAT_EQ(inverseLerp(2, 6, 3), 0.25f);
    // A reversed range works too: (3 - 6) / (2 - 6) = 0.75.
    EXPECT_FLOAT_EQ(inverseLerp(6, 2, 3), 0.75f);
    EXPECT_FLOAT_EQ(inverseLerp(2, 6, 100), 1);
    // Equal ends would divide by zero, so the answer is defined as 0.
    EXPECT_FLOAT_EQ(inverseLerp(4, 4, 9), 0);
    EXPECT_TRUE(vecNear(lerp(kZero3, Vec3(2, 4, 6), 0.5f), Vec3(1, 2, 3)));
    EXPECT_TRUE(vecNear(lerp(kZero3, Vec3(2, 4, 6), 9), Vec3(2, 4, 6)));
    EXPECT_FLOAT_EQ(clamp01(-3), 0);
    EXPECT_FLOAT_EQ(clamp01(0.4f), 0.4f);
    EXPECT_FLOAT_EQ(clamp01(3), 1);
}

TEST(MathScalar, LerpAngleGoesTheShortWayRound) {
    // From 350 the short way is +20 degrees, half of which gives 360. The result continues from
    // the start angle and is not wrapped to 0.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360, 1e-4f);
    EXPECT_NEAR(lerpAngle(10, 350, 0.5f), 0, 1e-4f);
    EXPECT_NEAR(lerpAngle(0, 90, 0.5f), 45, 1e-4f);
    EXPECT_NEAR(lerpAngle(0, 90, 7), 90, 1e-4f);
}

TEST(MathScalar, SmoothStepEasesBetweenTheEnds) {
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 0), 10);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 1), 20);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 0.5f), 15);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, -1), 10);
    EXPECT_FLOAT_EQ(smoothStep(10, 20, 2), 20);
    // Flat at both ends: slower than linear near them.
    EXPECT_LT(smoothStep(0, 1, 0.05f), 0.05f * 0.2f);
    EXPECT_GT(smoothStep(0, 1, 0.95f), 1 - 0.05f * 0.2f);
    float last = 0;
    // Checks that the curve does not dip anywhere between the ends.
    for (float t = 0; t <= 1; t += 0.01f) {
        EXPECT_GE(smoothStep(0, 1, t), last);
        last = smoothStep(0, 1, t);
    }
}

TEST(MathScalar, MoveTowardsStopsAtTheTargetAndNegativeMovesAway) {
    struct Case {
        float current, target, delta, result;
    };
    // A positive delta is capped at the target, so 30 towards 10 gives 10. A negative one moves
    // away without a cap: from 0 with target 10, -2 gives -2.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, 10, 30, 10}, {0, -10, 3, -3}, {5, 5, 1, 5}, {0, 10, -2, -2}, {0, -10, -2, 2}, {0, 10, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.delta), c.result) << c.current << " " << c.target << " " << c.delta;
}

TEST(MathScalar, MoveTowardsAngleGoesTheShortWayAndLandsOnTarget) {
    struct Case {
        float current, target, delta, result;
    };
    // While short of the target the result continues from current without wrapping, so 720 towards
    // 10 gives 725. Once the limit covers the difference, the target is returned as passed in: 350
    // towards 10 by 30 gives 10, not 370.
    const Case cases[] = {
        {350, 10, 5, 355}, {10, 350, 5, 5}, {350, 10, 30, 10}, {0, 90, 10, 10}, {0, -90, 10, -10}, {720, 10, 5, 725},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(moveTowardsAngle(c.current, c.target, c.delta), c.result, 1e-4f)
            << c.current << " " << c.target << " " << c.delta;
}

// ---------------------------------------------------------------------------------------------
// Smooth damping

TEST(MathSmoothDamp, ScalarNeverPassesTheTargetAndSettlesOnIt) {
    struct Case {
        float current, target, velocity, smoothTime, dt, maxSpeed;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Beyond plain approaches, the rows cover a velocity large enough to shoot past the target,
    // one pointing away, a time step ten times the smooth time, a smooth time of zero and a tight
    // speed limit.
    const Case cases[] = {
        {0, 10, 0, 0.3f, 1 / 60.f, inf},   {10, 0, 0, 0.3f, 1 / 60.f, inf},  {0, 10, 200, 0.3f, 1 / 60.f, inf},
        {0, 10, -50, 0.2f, 1 / 30.f, inf}, {0, 10, 0, 0.05f, 0.5f, inf},     {0, 10, 0, 0, 1 / 60.f, inf},
        {0, 100, 0, 0.5f, 1 / 60.f, 5},    {-3, -8, 40, 1, 0.1f, inf},       {0, 1e-3f, 0, 0.1f, 1 / 144.f, inf},
    };
    for (const Case& c : cases) {
        // v is passed by reference and carries the motion from one step to the next, so each
        // simulation needs its own.
        float x = c.current, v = c.velocity;
        // The sign records the starting side. From 0 to 10 side is -10: at x = 9 the product below
        // is 10, at x = 11 it is -10 and the check fails. Resting on the target gives 0, which
        // passes.
        const float side = c.current - c.target;
        // Enough steps for the slowest row: 100 units at a speed of 5 take at least 20 seconds,
        // and 5000 steps of 1/60 last about 83.
        for (int i = 0; i < 5000; ++i) {
            x = smoothDamp(x, c.target, v, c.smoothTime, c.dt, c.maxSpeed);
            ASSERT_TRUE(std::isfinite(x) && std::isfinite(v));
            ASSERT_GE((x - c.target) * side, 0.0f) << "passed the target at step " << i << " from " << c.current;
        }
        EXPECT_NEAR(x, c.target, 1e-3f) << "from " << c.current << " to " << c.target;
    }
}

TEST(MathSmoothDamp, ScalarKeepsRoughlyToMaxSpeed) {
    float x = 0, v = 0;
    const float dt = 1 / 60.f, maxSpeed = 4;
    float fastest = 0;
    for (int i = 0; i < 600; ++i) {
        // The target is far enough off that 10 seconds at speed 4, about 40 units, never bring it
        // near, so the limit applies throughout.
        const float next = smoothDamp(x, 1000, v, 0.5f, dt, maxSpeed);
        // Speed is taken from the actual displacement rather than from v, since the distance
        // covered is what the limit has to bound.
        fastest = std::max(fastest, (next - x) / dt);
        x = next;
    }
    EXPECT_LE(fastest, maxSpeed * 1.01f);
    // The lower bound stops an implementation that merely crawls from passing.
    EXPECT_GT(fastest, maxSpeed * 0.9f);
}

TEST(MathSmoothDamp, ScalarReachesTheTargetInAboutSmoothTime) {
    float x = 0, v = 0;
    for (int i = 0; i < 60; ++i) x = smoothDamp(x, 1, v, 0.25f, 1 / 60.f);  // four smooth times
    EXPECT_GT(x, 0.9f);
    // The velocity must be cleared along with the position, or the second run would start already
    // moving.
    x = 0, v = 0;
    // Three steps are 0.05 s, a fifth of the smooth time. Little ground may be covered by then,
    // because the motion eases in from rest.
    for (int i = 0; i < 3; ++i) x = smoothDamp(x, 1, v, 0.25f, 1 / 60.f);
    EXPECT_LT(x, 0.2f);
}

TEST(MathSmoothDamp, ZeroTimeStepLeavesStateAlone) {
    float v = 3;
    // Exact equality: a paused frame must change neither position nor velocity, and working out a
    // velocity by dividing by the time step would fail here.
    EXPECT_EQ(smoothDamp(2.0f, 5.0f, v, 0.3f, 0.0f), 2.0f);
    EXPECT_EQ(v, 3.0f);
    Vec3 vv(1, 2, 3);
    EXPECT_EQ(smoothDamp(kOne3, kZero3, vv, 0.3f, 0.0f), kOne3);
    EXPECT_EQ(vv, Vec3(1, 2, 3));
}

TEST(MathSmoothDamp, VectorNoStepPassesTheTargetAndItSettlesOnIt) {
    struct Case {
        Vec3 current, target, velocity;
        float smoothTime, dt, maxSpeed;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {kZero3, Vec3(10, 0, 0), kZero3, 0.3f, 1 / 60.f, inf},
        {Vec3(1, 2, 3), Vec3(-4, 5, 6), Vec3(-100, 50, 20), 0.3f, 1 / 60.f, inf},  // flung at the target
        {kZero3, Vec3(0, 0, 10), Vec3(30, 0, 0), 0.2f, 1 / 30.f, inf},            // sideways start
        {kZero3, Vec3(5, 5, 5), kZero3, 0.05f, 0.5f, inf},
        {kZero3, Vec3(100, 0, 0), kZero3, 0.5f, 1 / 60.f, 3},
        {Vec3(3, 3, 3), Vec3(-1, 0, 2), Vec3(-160, -120, -40), 0.1f, 1 / 60.f, inf},  // flung straight along, fast
    };
    for (const Case& c : cases) {
        Vec3 x = c.current, v = c.velocity;
        // Starting at rest or moving straight at the target, the path is the straight segment.
        const bool straight = glm::length(glm::cross(c.velocity, c.target - c.current)) < 1e-3f;
        for (int i = 0; i < 5000; ++i) {
            const Vec3 prev = x;
            x = smoothDamp(x, c.target, v, c.smoothTime, c.dt, c.maxSpeed);
            ASSERT_TRUE(finite(x) && finite(v));
            // The dot product is positive when x lies beyond the plane through the target that
            // faces the previous position. With the target at 10 and prev at 8, x = 9 gives 2 * -1
            // = -2, while x = 11 gives +2. The small allowance absorbs rounding.
            ASSERT_LE(glm::dot(c.target - prev, x - c.target), 1e-4f)
                << "step " << i << " passed the target: " << str(prev) << " -> " << str(x);
            // A sideways start may curve round and approach from another side, so comparing with
            // the original start makes sense for straight runs alone.
            if (straight) {
                ASSERT_LE(glm::dot(c.target - c.current, x - c.target), 1e-4f) << "step " << i << ": " << str(x);
                // Crossing with a unit vector gives the perpendicular distance from the line
                // between start and target.
                ASSERT_LT(glm::length(glm::cross(x - c.current, glm::normalize(c.target - c.current))), 1e-3f)
                    << "left the straight line at step " << i << ": " << str(x);
            }
        }
        EXPECT_TRUE(vecNear(x, c.target, 1e-3f)) << "from " << str(c.current);
    }
}

// ---------------------------------------------------------------------------------------------
// Vectors

TEST(MathVector, MoveTowardsNeverOvershootsAndNegativeMovesAway) {
    struct Case {
        Vec3 current, target;
        float delta;
        Vec3 result;
    };
    // (3, 4, 0) is 5 away, so a step of 5 lands on it and 2.5 goes halfway. When current equals
    // target there is no direction to back off in, so a negative step leaves the point where it
    // is.
    const Case cases[] = {
        {kZero3, Vec3(10, 0, 0), 3, Vec3(3, 0, 0)},
        {kZero3, Vec3(3, 4, 0), 100, Vec3(3, 4, 0)},
        {kZero3, Vec3(3, 4, 0), 5, Vec3(3, 4, 0)},
        {kZero3, Vec3(3, 4, 0), 2.5f, Vec3(1.5f, 2, 0)},
        {kOne3, kOne3, 1, kOne3},
        {kOne3, kOne3, -1, kOne3},
        {kZero3, Vec3(0, 0, 4), -1, Vec3(0, 0, -1)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(vecNear(moveTowards(c.current, c.target, c.delta), c.result)) << str(c.target) << " " << c.delta;

    Vec3 p(-2, 7, 1);
    const Vec3 target(5, -3, 2);
    // The distance is about 12.25, covered in 18 steps of 0.7. The remaining steps check that a
    // point on the target stays there.
    for (int i = 0; i < 100; ++i) {
        const float before = distance(p, target);
        p = moveTowards(p, target, 0.7f);
        EXPECT_NEAR(distance(p, target), std::max(0.0f, before - 0.7f), 1e-4f);
    }
    EXPECT_EQ(p, target);
}

TEST(MathVector, AnglesBetweenDirections) {
    struct Case {
        Vec3 a, b;
        float degrees;
    };
    // Length is ignored and a zero vector gives 0. The 0.001 degree row needs a method that is
    // accurate near zero, since its cosine rounds to 1 in float.
    const Case cases[] = {
        {kForward, kRight, 90}, {kForward, kForward * 3.f, 0}, {kForward, kBack, 180}, {Vec3(1, 1, 0), kRight, 45},
        {kZero3, kUp, 0},       {kUp, kZero3, 0},              {kZero3, kZero3, 0},
        {kForward, Vec3(std::sin(0.001f * kDegToRad), 0, std::cos(0.001f * kDegToRad)), 0.001f},
    };
    for (const Case& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, 1e-4f) << str(c.a) << " " << str(c.b);
}

TEST(MathVector, SignedAngleIsPositiveForAPositiveRotationAboutTheAxis) {
    EXPECT_NEAR(signedAngle(kForward, kRight, kUp), 90, 1e-4f);
    EXPECT_NEAR(signedAngle(kForward, kLeft, kUp), -90, 1e-4f);
    // Looking along the opposite axis flips the sign of the same turn.
    EXPECT_NEAR(signedAngle(kForward, kRight, kDown), -90, 1e-4f);
    EXPECT_NEAR(signedAngle(kForward, kZero3, kUp), 0, 1e-4f);
    for (const Vec3& axis : {kUp, kRight, kForward, glm::normalize(Vec3(1, 2, -3))}) {
        // from has to be perpendicular to the axis. Otherwise it would sweep a cone, and the angle
        // between start and end would be smaller than the turn applied.
        const Vec3 from = glm::normalize(glm::cross(axis, Vec3(0.3f, 0.5f, 0.7f)));
        for (float a : {-170.0f, -90.0f, -20.0f, 5.0f, 60.0f, 179.0f})
            EXPECT_NEAR(signedAngle(from, angleAxis(a, axis) * from, axis), a, 1e-2f) << str(axis) << " " << a;
    }
}

TEST(MathVector, ProjectionsAndReflection) {
    struct Case {
        Vec3 v, n, projected, onPlane, reflected;
    };
    // In the row with normal (1, 1, 0), dot(v, n) / dot(n, n) = 1/2, so the projection is (0.5,
    // 0.5, 0). Removing it once leaves the part in the plane, (0.5, -0.5, 0), and removing it
    // twice gives the reflection (0, -1, 0). A zero normal removes nothing.
    const Case cases[] = {
        {Vec3(1, -1, 0), kUp, Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)},
        {Vec3(1, -1, 0), Vec3(0, 3, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)},  // any normal length
        {Vec3(2, 3, 4), kRight, Vec3(2, 0, 0), Vec3(0, 3, 4), Vec3(-2, 3, 4)},
        {Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0.5f, 0.5f, 0), Vec3(0.5f, -0.5f, 0), Vec3(0, -1, 0)},
        {Vec3(2, 3, 4), kZero3, kZero3, Vec3(2, 3, 4), Vec3(2, 3, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(vecNear(project(c.v, c.n), c.projected)) << str(c.v) << " " << str(c.n);
        EXPECT_TRUE(vecNear(projectOnPlane(c.v, c.n), c.onPlane)) << str(c.v) << " " << str(c.n);
        EXPECT_TRUE(vecNear(reflect(c.v, c.n), c.reflected)) << str(c.v) << " " << str(c.n);
    }
}

TEST(MathVector, LengthHelpers) {
    EXPECT_TRUE(vecNear(normalizeSafe(Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f)));
    EXPECT_EQ(normalizeSafe(kZero3), kZero3);
    // The square of 1e-30 underflows to 0 in float, so the computed length can be zero although
    // the vector is not.
    EXPECT_TRUE(finite(normalizeSafe(Vec3(1e-30f, 0, 0))));
    EXPECT_TRUE(vecNear(clampMagnitude(Vec3(0, 30, 40), 5), Vec3(0, 3, 4)));
    EXPECT_TRUE(vecNear(clampMagnitude(Vec3(0, 3, 4), 10), Vec3(0, 3, 4)));
    // A negative limit behaves like 0 and does not reverse the vector.
    EXPECT_TRUE(vecNear(clampMagnitude(Vec3(0, 3, 4), -1), kZero3));
    EXPECT_FLOAT_EQ(distance(Vec3(1, 1, 1), Vec3(1, 4, 5)), 5);
}

TEST(MathVector, ApproxEqualScalesWithMagnitude) {
    EXPECT_TRUE(approxEqual(1.0f, 1.0f + 5e-6f));
    EXPECT_FALSE(approxEqual(0.0f, 2e-5f));
    // Neighbouring floats near 3600 are about 0.00024 apart, so a fixed tolerance of 1e-5 would
    // reject even the closest possible value.
    EXPECT_TRUE(approxEqual(3600.0f, std::nextafter(3600.0f, 4000.0f)));
    EXPECT_FALSE(approxEqual(3600.0f, 3601.0f));
    EXPECT_TRUE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.00005f)));
    EXPECT_FALSE(approxEqual(Vec3(1, 2, 3), Vec3(1, 2, 3.001f)));
    EXPECT_TRUE(approxEqual(Vec3(1e4f, 0, 0), Vec3(1e4f + 0.5f, 0, 0)));  // tolerance grows to 1e-4 * 1e4
    EXPECT_FALSE(approxEqual(Vec3(1e4f, 0, 0), Vec3(1e4f + 2.0f, 0, 0)));
}

// ---------------------------------------------------------------------------------------------
// Matrices

TEST(MathMatrix, TrsScalesThenRotatesThenTranslates) {
    const Vec3 pos(5, -2, 8), scale(2, 3, 0.5f);
    const Quat rot = fromEuler(-20, 70, 15);
    const Mat4 m = trs(pos, rot, scale);
    for (Vec3 p : {kZero3, kForward, Vec3(1, 2, 3), Vec3(-4, 0.5f, 9)}) {
        // scale * p works component by component. For kForward it gives (0, 0, 0.5), which is then
        // rotated and finally moved by pos. transformVector below leaves out the move, as
        // directions have no position.
        EXPECT_TRUE(vecNear(transformPoint(m, p), pos + rot * (scale * p))) << str(p);
        EXPECT_TRUE(vecNear(transformVector(m, p), rot * (scale * p))) << str(p);
    }
    // A slightly denormalised rotation still rotates rather than skews.
    const Mat4 m2 = trs(kZero3, rot * 1.01f, kOne3);
    EXPECT_TRUE(vecNear(transformVector(m2, kForward), rot * kForward));
    // The same convention as the rest of the engine: yaw 90 sends local forward to world right.
    EXPECT_TRUE(vecNear(transformPoint(trs(kOne3, fromEuler(0, 90, 0), kOne3), kForward), kOne3 + kRight));
}

// ---------------------------------------------------------------------------------------------
// Degenerate input

TEST(MathDegenerate, EveryFunctionStaysFiniteOnZeroAndParallelInput) {
    // Zero length stands for no rotation, and normalising it naively would divide by zero. Pairing
    // it with q and -q also covers identical and sign-flipped inputs.
    const Quat zeroQ(0, 0, 0, 0);
    const Quat q = fromEuler(10, 20, 30);
    const std::array<Quat, 3> quats = {zeroQ, q, -q};
    for (const Quat& a : quats)
        for (const Quat& b : quats)
            for (float t : {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f}) {
                EXPECT_TRUE(finite(slerp(a, b, t)) && finite(slerpUnclamped(a, b, t)) && finite(nlerp(a, b, t)));
                // The factor turns the blend values into limits from -10 to 20 degrees, so turning
                // away and standing still are included.
                EXPECT_TRUE(finite(rotateTowards(a, b, t * 10)));
                EXPECT_TRUE(std::isfinite(angle(a, b)));
            }
    EXPECT_TRUE(finite(toEuler(zeroQ)));
    EXPECT_TRUE(finite(normalizeSafe(zeroQ)) && unit(normalizeSafe(zeroQ)));
    Mat4 m = trs(kZero3, zeroQ, kOne3);
    EXPECT_TRUE(finite(transformPoint(m, kOne3)));

    // Pairing these with themselves and each other gives zero, equal, parallel and opposite
    // inputs, the cases where cross products and lengths vanish.
    const std::array<Vec3, 4> vecs = {kZero3, kUp, kUp * 2.f, kDown};
    for (Vec3 a : vecs)
        for (Vec3 b : vecs) {
            EXPECT_TRUE(finite(lookRotation(a, b)) && finite(fromToRotation(a, b))) << str(a) << " " << str(b);
            EXPECT_TRUE(std::isfinite(angleBetween(a, b)) && std::isfinite(signedAngle(a, b, kUp)));
            EXPECT_TRUE(finite(project(a, b)) && finite(projectOnPlane(a, b)) && finite(reflect(a, b)));
            EXPECT_TRUE(finite(moveTowards(a, b, 1)) && finite(moveTowards(a, b, -1)));
            // Reset for each pair, because smoothDamp writes to it and a leftover value would make
            // results depend on loop order.
            Vec3 v = kZero3;
            EXPECT_TRUE(finite(smoothDamp(a, b, v, 0, 1 / 60.f)) && finite(v));
            EXPECT_TRUE(finite(angleAxis(30, a)) && finite(clampMagnitude(a, 0)));
        }
    float v = 0;
    // Negative smooth time and speed limit have no sensible meaning, so nothing beyond a finite
    // result is asked for.
    EXPECT_TRUE(std::isfinite(smoothDamp(1, 2, v, -1, 1 / 60.f, -5)) && std::isfinite(v));
    EXPECT_TRUE(std::isfinite(inverseLerp(1, 1, 1)) && std::isfinite(repeat(1, 0)) && std::isfinite(pingPong(1, 0)));
}

}  // namespace
}  // namespace rl

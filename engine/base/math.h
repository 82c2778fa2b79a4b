#pragma once
// Vectors, rotations and scalar helpers used everywhere in the engine and the game.
//
// World conventions: left-handed, Y up. +X is right, +Y up, +Z forward. Angles are degrees.
// Euler angles (x = pitch, y = yaw, z = roll) apply roll first, then pitch, then yaw, i.e.
// fromEuler(x, y, z) == angleAxis(y, kUp) * angleAxis(x, kRight) * angleAxis(z, kForward).
// A positive yaw turns forward towards +X (a right turn seen from above); a positive pitch
// tilts forward downwards, so looking up is a negative pitch. `quat * vec` rotates the vector.
//
// Every function here returns finite values for finite input, degenerate cases included
// (zero vectors, parallel vectors, interpolation parameters out of range).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 kBack{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kZero3{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 kOne3{1.0f, 1.0f, 1.0f};
inline constexpr Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};  // (w, x, y, z)

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// ---------------------------------------------------------------------------------------------
// Scalars

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// a at t = 0, b at t = 1; t is clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// As lerp, but t outside [0, 1] extrapolates.
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The t in [0, 1] for which lerp(a, b, t) == value; 0 when a == b.
inline float inverseLerp(float a, float b, float value) {
    return a != b ? clamp01((value - a) / (b - a)) : 0.0f;
}

// t wrapped into [0, length). length <= 0 gives 0.
inline float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = t - std::floor(t / length) * length;
    // Rounding can land exactly on `length` (or a hair below 0); both mean the start.
    return (r >= length || r < 0.0f) ? 0.0f : r;
}

// t bounced back and forth between 0 and length. length <= 0 gives 0.
inline float pingPong(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    return length - std::fabs(repeat(t, 2.0f * length) - length);
}

// Shortest signed difference target - current, in degrees, within (-180, 180].
inline float deltaAngle(float current, float target) {
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

// Interpolates angles (degrees) along the shortest way round; t is clamped to [0, 1].
// The result is not wrapped: lerpAngle(350, 10, 1) is 370.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

// Moves current towards target by at most maxDelta and never past it. A negative maxDelta
// moves away from target.
inline float moveTowards(float current, float target, float maxDelta) {
    float d = target - current;
    if (std::fabs(d) <= maxDelta) return target;
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}

// As moveTowards, for angles in degrees: goes the shortest way round and returns `target`
// itself once it is within reach. The result is not wrapped into a range.
float moveTowardsAngle(float current, float target, float maxDelta);

// Interpolates from `from` to `to` with a curve that eases in and out (zero slope at both
// ends); t is clamped to [0, 1].
inline float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

// Critically damped spring towards target that reaches it in roughly smoothTime seconds.
// `velocity` is the spring's state: keep it between calls and start it at 0. The result never
// passes target; when it would, it lands on target and velocity becomes 0. Speed is limited
// to about maxSpeed (negative counts as 0). deltaTime <= 0 leaves current where it is.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());

inline bool approxEqual(float a, float b, float eps = 1e-5f) {
    // Absolute below magnitude 1, relative above it, so large angles and distances compare too.
    float scale = std::max(1.0f, std::max(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= eps * scale;
}

// ---------------------------------------------------------------------------------------------
// Vectors

inline float distance(Vec3 a, Vec3 b) { return glm::length(b - a); }

// Unit-length v, or the zero vector when v is (nearly) zero.
inline Vec3 normalizeSafe(Vec3 v) {
    float len2 = glm::dot(v, v);
    return len2 > 1e-24f ? v / std::sqrt(len2) : kZero3;
}

// a at t = 0, b at t = 1; t is clamped to [0, 1].
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

// Moves current in a straight line towards target by at most maxDistanceDelta and never past
// it. A negative delta moves away from target.
inline Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistanceDelta) {
    Vec3 d = target - current;
    float dist2 = glm::dot(d, d);
    if (dist2 == 0.0f || (maxDistanceDelta >= 0.0f && dist2 <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + d * (maxDistanceDelta / std::sqrt(dist2));
}

// v shortened to at most maxLength (negative counts as 0); shorter vectors are unchanged.
inline Vec3 clampMagnitude(Vec3 v, float maxLength) {
    maxLength = std::max(maxLength, 0.0f);
    float len2 = glm::dot(v, v);
    if (len2 <= maxLength * maxLength) return v;
    return v * (maxLength / std::sqrt(len2));
}

// Unsigned angle between the directions, degrees in [0, 180]. 0 when either is zero.
inline float angleBetween(Vec3 a, Vec3 b) {
    // atan2 of |cross| and dot stays accurate for tiny and near-opposite angles, where acos
    // of a float dot product loses most of its digits, and needs no normalising.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * kRadToDeg;
}

// Angle from `from` to `to` in degrees, [-180, 180], signed around `axis` the same way rotations
// are: positive when a positive rotation about axis would carry from towards to, so
// signedAngle(kForward, kRight, kUp) == +90.
inline float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    Vec3 c = glm::cross(from, to);
    float a = std::atan2(glm::length(c), glm::dot(from, to)) * kRadToDeg;
    return glm::dot(axis, c) < 0.0f ? -a : a;
}

// The part of v along onNormal (any length). Zero when onNormal is zero.
inline Vec3 project(Vec3 v, Vec3 onNormal) {
    float n2 = glm::dot(onNormal, onNormal);
    return n2 > 1e-24f ? onNormal * (glm::dot(v, onNormal) / n2) : kZero3;
}

// v with its component along normal (any length) removed. v itself when normal is zero.
inline Vec3 projectOnPlane(Vec3 v, Vec3 normal) { return v - project(v, normal); }

// v mirrored off the plane with the given normal (any length). v itself when normal is zero.
inline Vec3 reflect(Vec3 v, Vec3 normal) { return v - 2.0f * project(v, normal); }

// As the scalar smoothDamp, for points. No step passes target: each result stays on the near
// side of the plane through target that faces the point it started from.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = std::numeric_limits<float>::infinity());

// Within eps of each other (distance), relative to the vectors' length when it exceeds 1.
inline bool approxEqual(Vec3 a, Vec3 b, float eps = 1e-4f) {
    Vec3 d = a - b;
    float scale = std::max(1.0f, std::max(glm::dot(a, a), glm::dot(b, b)));
    return glm::dot(d, d) <= eps * eps * scale;
}

// ---------------------------------------------------------------------------------------------
// Rotations

// Unit-length q, or kIdentity when q is (nearly) zero.
inline Quat normalizeSafe(Quat q) {
    float len2 = glm::dot(q, q);
    if (!(len2 > 1e-24f)) return kIdentity;
    float inv = 1.0f / std::sqrt(len2);
    return Quat(q.w * inv, q.x * inv, q.y * inv, q.z * inv);
}

// Rotation of `degrees` about axis (any length); identity for a zero axis.
Quat angleAxis(float degrees, Vec3 axis);

// x = pitch, y = yaw, z = roll, in degrees; see the conventions at the top of this file.
Quat fromEuler(float x, float y, float z);
inline Quat fromEuler(Vec3 degrees) { return fromEuler(degrees.x, degrees.y, degrees.z); }

// Euler angles of q with each angle in [0, 360) and pitch within 90 degrees of level (read as
// [0, 90] or [270, 360)). fromEuler(toEuler(q)) is the same rotation as q, also looking
// straight up or down, where the roll is folded into the yaw and read back as 0.
Vec3 toEuler(Quat q);

// The rotation whose forward is `forward` and whose up is as close to `up` as possible.
// Zero forward gives identity; with up zero or parallel to forward it is the smallest turn
// that brings kForward onto forward.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

// Smallest rotation carrying direction `from` onto direction `to` (any lengths). Identity if
// either is zero. For opposite directions it is a half turn, about the up axis when that is
// perpendicular to `from` (turning round on the spot).
Quat fromToRotation(Vec3 from, Vec3 to);

// Spherical interpolation along the shortest path at constant angular speed; t is clamped to
// [0, 1]. The result is unit length.
Quat slerp(Quat a, Quat b, float t);
// As slerp, but t outside [0, 1] extrapolates the same arc.
Quat slerpUnclamped(Quat a, Quat b, float t);
// Normalised linear interpolation along the shortest path; t is clamped to [0, 1]. Cheaper than
// slerp, with the same endpoints and midpoint but not constant speed.
Quat nlerp(Quat a, Quat b, float t);

// Angle between two orientations, degrees in [0, 180]; q and -q are the same orientation.
float angle(Quat a, Quat b);

// Turns `from` towards `to` by at most maxDegrees and never past it (returns `to` once within
// reach). A negative maxDegrees turns away.
Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// True when a and b are the same orientation to within epsDegrees (q and -q are the same).
inline bool sameRotation(Quat a, Quat b, float epsDegrees = 1e-2f) { return angle(a, b) <= epsDegrees; }

// ---------------------------------------------------------------------------------------------
// Matrices

// Scales, then rotates, then translates.
Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);

// m applied to a point (translation included). m is taken as affine: no perspective divide.
inline Vec3 transformPoint(const Mat4& m, Vec3 p) {
    return Vec3(m[0]) * p.x + Vec3(m[1]) * p.y + Vec3(m[2]) * p.z + Vec3(m[3]);
}
// m applied to a direction or offset: translation does not apply.
inline Vec3 transformVector(const Mat4& m, Vec3 v) {
    return Vec3(m[0]) * v.x + Vec3(m[1]) * v.y + Vec3(m[2]) * v.z;
}

// A float as the shortest decimal that reads back as it (0.11f gives 0.11, not
// 0.10999999940395355): what a designer typed, and still the same bits for the same value.
// Infinities and NaN come back as they are.
double shortestDecimal(float f);

}  // namespace rl

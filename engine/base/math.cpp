#include "engine/base/math.h"

#include <string>

#include <fmt/format.h>

namespace rl {
namespace {

// Degrees in double wrapped into [0, 360) once rounded to float (-0 becomes 0).
float wrapDegrees360(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r);
    return f >= 360.0f ? 0.0f : f + 0.0f;
}

}  // namespace

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (std::fabs(d) <= maxDelta) return target;
    return current + (d > 0.0f ? maxDelta : -maxDelta);
}

// A critically damped spring integrated in closed form (the well-known "critically damped
// ease-in/ease-out smoothing" from Game Programming Gems 4), with exp(-x) replaced by a cheap
// polynomial fit that is accurate for the time steps games use.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Chase a goal no further than maxSpeed * smoothTime away, which caps the spring's speed.
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;

    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;

    // A large incoming velocity or step would carry it past the target: land there instead.
    if ((current < target && out > target) || (current > target && out < target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vec3 change = clampMagnitude(current - target, std::max(maxSpeed, 0.0f) * smoothTime);
    const Vec3 goal = current - change;

    const Vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vec3 out = goal + (change + temp) * decay;

    // Past the target means beyond the plane through it that faces the approach direction.
    if (glm::dot(target - current, out - target) > 0.0f) {
        out = target;
        velocity = kZero3;
    }
    return out;
}

Quat angleAxis(float degrees, Vec3 axis) {
    Vec3 n = normalizeSafe(axis);
    if (n == kZero3) return kIdentity;
    float h = degrees * 0.5f * kDegToRad;
    float s = std::sin(h);
    return Quat(std::cos(h), n.x * s, n.y * s, n.z * s);
}

Quat fromEuler(float x, float y, float z) {
    // qY * qX * qZ multiplied out; each factor is (cos(a/2), sin(a/2) * axis).
    const float hx = x * 0.5f * kDegToRad, hy = y * 0.5f * kDegToRad, hz = z * 0.5f * kDegToRad;
    const float sx = std::sin(hx), cx = std::cos(hx);
    const float sy = std::sin(hy), cy = std::cos(hy);
    const float sz = std::sin(hz), cz = std::cos(hz);
    return Quat(cy * cx * cz + sy * sx * sz,   // w
                cy * sx * cz + sy * cx * sz,   // x
                sy * cx * cz - cy * sx * sz,   // y
                cy * cx * sz - sy * sx * cz);  // z
}

Vec3 toEuler(Quat q) {
    // Double precision: near the poles yaw and roll come from matrix entries scaled by
    // cos(pitch), and float would leave only a few correct digits there.
    const double w = q.w, x = q.x, y = q.y, z = q.z;
    const double n = w * w + x * x + y * y + z * z;
    if (!(n > 1e-24)) return kZero3;
    const double s = 2.0 / n;

    // Entries of R = Ry * Rx * Rz (row, column). Column 2 is the rotated forward
    // (sinY cosX, -sinX, cosY cosX); row 1 is (cosX sinZ, cosX cosZ, -sinX).
    const double m02 = s * (x * z + w * y), m22 = 1.0 - s * (x * x + y * y);
    const double m10 = s * (x * y + w * z), m11 = 1.0 - s * (x * x + z * z);
    const double m12 = s * (y * z - w * x);
    const double cosX = std::hypot(m02, m22);

    double pitch = std::atan2(-m12, cosX), yaw, roll;
    if (cosX > 1e-7) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Looking straight up or down only yaw -/+ roll is defined; put all of it in yaw.
        const double m00 = 1.0 - s * (y * y + z * z), m20 = s * (x * z - w * y);
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    constexpr double toDeg = 180.0 / 3.14159265358979323846;
    return Vec3(wrapDegrees360(pitch * toDeg), wrapDegrees360(yaw * toDeg), wrapDegrees360(roll * toDeg));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    // q = (|f||t| + f.t, f x t), normalised, is the half-way quaternion. Double precision keeps
    // it accurate close to opposite directions, where the sum cancels.
    const glm::dvec3 f(from), t(to);
    const double lenProduct = std::sqrt(glm::dot(f, f) * glm::dot(t, t));
    if (!(lenProduct > 1e-24)) return kIdentity;
    const double w = lenProduct + glm::dot(f, t);
    if (w > 1e-12 * lenProduct) {
        const glm::dvec3 c = glm::cross(f, t);
        const double inv = 1.0 / std::sqrt(w * w + glm::dot(c, c));
        return Quat(static_cast<float>(w * inv), static_cast<float>(c.x * inv), static_cast<float>(c.y * inv),
                    static_cast<float>(c.z * inv));
    }
    // Opposite: half turn about an axis perpendicular to from, up when it can be.
    const glm::dvec3 fn = f / std::sqrt(glm::dot(f, f));
    glm::dvec3 axis = glm::dvec3(0, 1, 0) - fn * fn.y;
    if (glm::dot(axis, axis) < 1e-6) axis = glm::dvec3(1, 0, 0) - fn * fn.x;
    axis /= std::sqrt(glm::dot(axis, axis));
    return Quat(0.0f, static_cast<float>(axis.x), static_cast<float>(axis.y), static_cast<float>(axis.z));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = normalizeSafe(forward);
    if (f == kZero3) return kIdentity;
    const Vec3 r = glm::cross(normalizeSafe(up), f);
    const float r2 = glm::dot(r, r);
    if (r2 < 1e-12f) return fromToRotation(kForward, f);
    const Vec3 right = r / std::sqrt(r2);
    const Vec3 trueUp = glm::cross(f, right);
    // The columns are where the rotation sends X, Y and Z.
    return normalizeSafe(glm::quat_cast(glm::mat3(right, trueUp, f)));
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    // Angle between a and b as 4D vectors, from the chord lengths: accurate at small angles,
    // where acos of the dot product is not.
    const float theta = 2.0f * std::atan2(glm::length(b - a), glm::length(b + a));
    const float s = std::sin(theta);
    if (s < 1e-5f) return normalizeSafe(a + (b - a) * t);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return normalizeSafe(a * wa + b * wb);
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat nlerp(Quat a, Quat b, float t) {
    if (glm::dot(a, b) < 0.0f) b = -b;
    return normalizeSafe(a + (b - a) * clamp01(t));
}

float angle(Quat a, Quat b) {
    if (!(glm::dot(a, a) > 1e-24f)) a = kIdentity;
    if (!(glm::dot(b, b) > 1e-24f)) b = kIdentity;
    // The relative rotation's half angle from atan2 of its parts: scale-free and accurate
    // for the tiny angles sameRotation asks about.
    const Quat r = glm::conjugate(a) * b;
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(v, std::fabs(r.w)) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float a = angle(from, to);
    if (a == 0.0f || a <= maxDegrees) return to;
    return slerpUnclamped(from, to, maxDegrees / a);
}

Mat4 trs(Vec3 position, Quat q, Vec3 scale) {
    // Rotation matrix built with 2 / |q|^2, so a slightly denormalised q still gives a pure
    // rotation scaled by `scale` rather than a skew.
    float n = glm::dot(q, q);
    if (!(n > 1e-24f)) {
        q = kIdentity;
        n = 1.0f;
    }
    const float s = 2.0f / n;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Mat4 m;
    m[0] = Vec4(1.0f - yy - zz, xy + wz, xz - wy, 0.0f) * scale.x;
    m[1] = Vec4(xy - wz, 1.0f - xx - zz, yz + wx, 0.0f) * scale.y;
    m[2] = Vec4(xz + wy, yz - wx, 1.0f - xx - yy, 0.0f) * scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

double shortestDecimal(float f) {
    if (!std::isfinite(f)) return f;
    return std::stod(fmt::format("{}", f));
}

}  // namespace rl

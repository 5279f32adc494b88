/*
 * Supplies the scalar, vector and rotation arithmetic as free functions that keep no state of
 * their own. The angle helpers reduce to `repeat` through `deltaAngle`, the 32-bit integer results
 * go through `toInt32Held`, and rotations built from axes or directions begin with
 * `normalizedOrZero`. Zero-length axes and directions there lead to a fixed fallback instead of a
 * division by zero. The `smoothDamp` family needs memory between steps, so the caller owns
 * `velocity` and passes the same variable back each time.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kw {

// Both comparisons are false for NaN, so NaN passes through unchanged.
float clamp(float value, float lo, float hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}
int clamp(int value, int lo, int hi) {
    return value < lo ? lo : (value > hi ? hi : value);
}
float clamp01(float value) {
    return clamp(value, 0.0f, 1.0f);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}

float inverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero below.
    if (a == b) return 0.0f;
    return clamp01((value - a) / (b - a));
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // Using floor rather than fmod wraps negative input upwards: repeat(-30, 360) has floor -1 and
    // gives 330. The clamp absorbs rounding that would land just outside the range.
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    // One full cycle is there and back: pingPong(5, 3) wraps to 5 within 6, then gives 3 - |5 - 3|
    // = 1.
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
    float delta = repeat(target - current, 360.0f);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 stays positive.
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float delta = deltaAngle(current, target);
    // Returns `target` as given, so the result may differ from `current` by whole turns once it
    // arrives. Before that it stays near `current`: from 350 towards 10 by 5 gives 355, heading
    // for 370.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return moveTowards(current, current + delta, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    // Leaves `velocity` untouched and keeps the division by `dt` below from meeting zero.
    if (dt <= 0.0f) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // `target` is moved below when the gap is capped, so the real destination is kept for the
    // overshoot test.
    const float goal = target;
    const float maxChange = maxSpeed * smoothTime;
    // Speed is limited by shortening the gap: a `maxSpeed` of 10 with a `smoothTime` of 0.5 treats
    // the target as at most 5 away.
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the goal.
    if ((goal - current > 0.0f) == (out > goal)) {
        out = goal;
        // `out` already equals `goal`, so this brings the carried velocity to zero.
        velocity = (out - goal) / dt;
    }
    return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed) {
    // Aims at the equivalent angle nearest `current`, so the motion takes the short way and the
    // result may leave 0..360.
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt, maxSpeed);
}

float sign(float value) {
    return value >= 0.0f ? 1.0f : -1.0f;
}

bool approximately(float a, float b) {
    // The tolerance grows with the larger magnitude; the epsilon term sets a floor so that values
    // near zero can still match.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                       std::numeric_limits<float>::epsilon() * 8.0f);
}

float roundHalfEven(float value) {
    const float floorValue = std::floor(value);
    const float fraction = value - floorValue;
    if (fraction < 0.5f) return floorValue;
    if (fraction > 0.5f) return floorValue + 1.0f;
    // Only exact halves get here. For -2.5 the floor is -3, which is odd, so the result is -2.
    return std::fmod(floorValue, 2.0f) == 0.0f ? floorValue : floorValue + 1.0f;
}

namespace {
// Converting an out-of-range double to an integer is undefined, so the limits are tested before
// the cast. NaN becomes 0.
int32_t toInt32Held(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}
}  // namespace

int32_t roundToInt(float value) {
    return toInt32Held(roundHalfEven(value));
}
int32_t truncToInt(float value) {
    return toInt32Held(std::trunc(double(value)));
}

int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = int64_t(a) + int64_t(b);
    // The sum of two 32-bit values fits a double exactly, so nothing is lost on the way to the
    // limits.
    return toInt32Held(double(sum));
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}
Color lerp(const Color& a, const Color& b, float t) {
    return a + (b - a) * clamp01(t);
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
    const Vec3 d = target - current;
    const float len = glm::length(d);
    // The zero test matters when `maxDistance` is negative, as the first test then fails even at
    // the target.
    if (len <= maxDistance || len == 0.0f) return target;
    return current + d / len * maxDistance;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    Vec3 out;
    // Each axis is damped on its own, so `maxSpeed` limits each component and not the length of
    // the motion.
    for (int i = 0; i < 3; ++i)
        out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
    return out;
}

Vec3 normalizedOrZero(const Vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

float angleBetween(const Vec3& from, const Vec3& to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine slightly past 1, where acos would return NaN.
    return std::acos(clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    const float unsignedAngle = angleBetween(from, to);
    const Vec3 c = glm::cross(from, to);
    // Positive when the cross product points along `axis`: forward to right about up gives +90.
    return glm::dot(axis, c) < 0.0f ? -unsignedAngle : unsignedAngle;
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    const float sq = glm::dot(planeNormal, planeNormal);
    if (sq < 1e-15f) return v;
    // Dividing by the squared length lets `planeNormal` have any length above the cutoff.
    return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

Vec3 reflect(const Vec3& direction, const Vec3& normal) {
    // Needs a unit `normal`, as it is not normalized here. (1, -1, 0) against up gives (1, 1, 0).
    return direction - 2.0f * glm::dot(direction, normal) * normal;
}

Quat angleAxis(float degrees, const Vec3& axis) {
    const Vec3 n = normalizedOrZero(axis);
    if (n == Vec3(0.0f)) return kIdentity;
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat euler(float pitch, float yaw, float roll) {
    // `eulerAngles` takes apart exactly this product, so the order must change in both places or
    // neither.
    return angleAxis(yaw, axes::up) * angleAxis(pitch, axes::right) * angleAxis(roll, axes::forward);
}

Quat euler(const Vec3& degrees) {
    return euler(degrees.x, degrees.y, degrees.z);
}

namespace {
float wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    // A tiny negative angle plus 360 can round to 360 itself, which must read as 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
}
}  // namespace

Vec3 eulerAngles(const Quat& q) {
    const Mat3 m = glm::mat3_cast(glm::normalize(q));
    // m[column][row]; with R = Ry * Rx * Rz the row 1, column 2 entry is -sin(pitch).
    const float m12 = m[2][1];
    float pitch, yaw, roll;
    if (std::fabs(m12) < 0.99999f) {
        pitch = std::asin(-clamp(m12, -1.0f, 1.0f));
        // Both arguments carry the factor cos(pitch), which is positive here and cancels. Near the
        // poles it vanishes, hence the other branch.
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        pitch = m12 < 0.0f ? kPi / 2.0f : -kPi / 2.0f;
        // Pitch 90, yaw 30, roll 10 reads back as 90, 20, 0, which is the same rotation.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return {wrap360(pitch * kRad2Deg), wrap360(yaw * kRad2Deg), wrap360(roll * kRad2Deg)};
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 f = normalizedOrZero(forward);
    if (f == Vec3(0.0f)) return kIdentity;
    Vec3 r = glm::cross(up, f);
    // A zero `up` also lands here.
    if (glm::dot(r, r) < 1e-12f) {
        // Forward is parallel to up: pick any right vector at right angles to it.
        r = glm::cross(std::fabs(f.y) < 0.9f ? axes::up : axes::forward, f);
    }
    r = glm::normalize(r);
    // With `r` and `f` unit length and perpendicular, this is already a unit vector. It replaces
    // the caller's `up`, which may lean.
    const Vec3 u = glm::cross(f, r);
    Mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = normalizedOrZero(from), b = normalizedOrZero(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) return kIdentity;
    // glm::rotation expects unit vectors, hence the normalizing above.
    return glm::rotation(a, b);
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

float angleBetween(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Rotations closer than about 0.16 degrees count as equal, which makes `rotateTowards` finish
    // on `to`.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees left and a limit of 30, this goes a third of the way.
    return glm::normalize(glm::slerp(from, to, std::min(1.0f, maxDegrees / angle)));
}

Quat normalizedOrIdentity(const Quat& q) {
    const float len = glm::length(q);
    return len > 1e-6f ? q / len : kIdentity;
}

}  // namespace kw

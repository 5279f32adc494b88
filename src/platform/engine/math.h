#pragma once

// Math for the whole game, on GLM, with one convention used everywhere:
//   - left-handed world: x right, y up, z forward;
//   - rotations are quaternions; Euler angles are degrees, x = pitch (positive looks down), y = yaw (positive
//     turns right), z = roll; they compose as yaw * pitch * roll (roll applied first);
//   - angles given to or read from the helpers below are degrees unless a name says radians.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cstdint>

namespace kw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Color = glm::vec4;  ///< r, g, b, a in 0..1

namespace colors {
inline constexpr Color white{1, 1, 1, 1};
inline constexpr Color black{0, 0, 0, 1};
inline constexpr Color red{1, 0, 0, 1};
inline constexpr Color green{0, 1, 0, 1};
inline constexpr Color blue{0, 0, 1, 1};
inline constexpr Color yellow{1, 0.92f, 0.016f, 1};
inline constexpr Color clear{0, 0, 0, 0};
}  // namespace colors

namespace axes {
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
}  // namespace axes

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline const Quat kIdentity{1, 0, 0, 0};

// ---- scalars ----
float clamp(float value, float lo, float hi);
int clamp(int value, int lo, int hi);
float clamp01(float value);
float lerp(float a, float b, float t);  ///< t clamped to 0..1
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float value);  ///< 0..1; 0 when a == b
float moveTowards(float current, float target, float maxDelta);
float repeat(float t, float length);  ///< t wrapped into 0..length
float pingPong(float t, float length);
float deltaAngle(float current, float target);  ///< signed shortest difference, -180..180
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
/// Critically damped smoothing towards `target`; `velocity` carries state between calls. `dt` > 0.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt,
                      float maxSpeed = 1e30f);
float sign(float value);  ///< 1 for zero and positive values, -1 for negative ones
bool approximately(float a, float b);
/// Rounds to the nearest integer; halves go to the even neighbour (80.5 -> 80, 81.5 -> 82).
int32_t roundToInt(float value);
float roundHalfEven(float value);
/// Drops the fraction (toward zero): 2.9 -> 2, -2.9 -> -2. Out-of-range values are held at the limits.
int32_t truncToInt(float value);
/// Adds with the result held at the limits of a 32-bit integer instead of wrapping.
int32_t saturatingAdd(int32_t a, int32_t b);

// ---- vectors ----
Vec3 lerp(const Vec3& a, const Vec3& b, float t);
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t);
Color lerp(const Color& a, const Color& b, float t);
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);
Vec3 normalizedOrZero(const Vec3& v);
float angleBetween(const Vec3& from, const Vec3& to);  ///< 0..180 degrees
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 reflect(const Vec3& direction, const Vec3& normal);

// ---- rotations ----
Quat euler(const Vec3& degrees);  ///< x pitch, y yaw, z roll
Quat euler(float pitch, float yaw, float roll);
Vec3 eulerAngles(const Quat& q);  ///< each in 0..360
Quat angleAxis(float degrees, const Vec3& axis);
/// The rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = axes::up);
Quat fromToRotation(const Vec3& from, const Vec3& to);
Quat slerp(const Quat& a, const Quat& b, float t);  ///< t clamped to 0..1
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angleBetween(const Quat& a, const Quat& b);  ///< degrees
Quat normalizedOrIdentity(const Quat& q);

}  // namespace kw

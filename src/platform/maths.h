#pragma once
// Vectors, quaternions and the orientation helpers behaviours use. y is up,
// angles are degrees, yaw turns about y, and the forward axis is +z.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace maths {

inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 1.0f / kRad2Deg;

inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

inline Quat Identity() { return Quat(1, 0, 0, 0); }

// Rotation from Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw),
// the convention of common game engines.
inline Quat Euler(float x, float y, float z) {
  const Quat qx = glm::angleAxis(x * kDeg2Rad, kRight);
  const Quat qy = glm::angleAxis(y * kDeg2Rad, kUp);
  const Quat qz = glm::angleAxis(z * kDeg2Rad, kForward);
  return qy * qx * qz;
}
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }

// A pure yaw of `degrees` about the up axis.
inline Quat Yaw(float degrees) { return glm::angleAxis(degrees * kDeg2Rad, kUp); }

// Yaw in degrees of the direction `rotation` faces, in (-180, 180].
inline float YawOf(const Quat& rotation) {
  const Vec3 f = rotation * kForward;
  return std::atan2(f.x, f.z) * kRad2Deg;
}

// Euler angles in degrees (x pitch, y yaw, z roll), each in [0, 360), inverse of Euler().
Vec3 EulerAngles(const Quat& q);

// Orientation whose forward axis points along `forward` with `up` as close to up as it
// can be. A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

// Spherical interpolation with t clamped to [0, 1].
inline Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

// Linear interpolation with t clamped to [0, 1].
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

inline Vec3 Normalized(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-6f ? v / len : Vec3(0.0f);
}

inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

} // namespace maths

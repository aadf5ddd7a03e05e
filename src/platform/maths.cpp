/*
 * Converts through rotation matrices both ways: a quaternion's matrix yields pitch, yaw and roll,
 * and a direction becomes a quaternion by way of three perpendicular axes.
 */
#include "platform/maths.h"

namespace maths {

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  // fmod keeps the sign, so -90 becomes 270 here.
  if (d < 0) d += 360.0f;
  return d;
}
} // namespace

Vec3 EulerAngles(const Quat& q) {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  const Mat4 m = glm::mat4_cast(q);
  // Column-major: m[col][row].
  const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near a pitch of ±90 yaw and roll turn about the same axis, so yaw takes the whole turn and
    // roll is 0.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = Normalized(forward);
  if (glm::length(f) < 0.5f) return Identity();
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(kForward, f); // forward parallel to up
  if (glm::length(r) < 1e-6f) r = kRight;
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 basis(r, u, f); // columns: right, up, forward
  return glm::normalize(glm::quat_cast(basis));
}

} // namespace maths

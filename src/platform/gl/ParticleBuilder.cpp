#include "platform/gl/ParticleBuilder.h"

#include "platform/render.h"

#include <cmath>

namespace gl {
namespace {

// Stable per-particle random numbers in [0, 1).
float Hash(uint32_t seed, int index, int salt) {
  uint32_t x = seed * 747796405u + static_cast<uint32_t>(index) * 2891336453u +
               static_cast<uint32_t>(salt) * 277803737u;
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

float EaseOut(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float Fract(float x) { return x - std::floor(x); }

void Quad(const ParticleFrame& f, const Vec3& center, float size, const Vec4& color,
          std::vector<ParticleQuadVertex>& out) {
  const Vec3 r = f.cameraRight * size;
  const Vec3 u = f.cameraUp * size;
  out.push_back({center - r - u, {0, 0}, color});
  out.push_back({center + r - u, {1, 0}, color});
  out.push_back({center + r + u, {1, 1}, color});
  out.push_back({center - r + u, {0, 1}, color});
}

const Vec4 kConfetti[] = {{1.0f, 0.42f, 0.45f, 1},
                          {1.0f, 0.82f, 0.3f, 1},
                          {0.45f, 0.85f, 0.55f, 1},
                          {0.4f, 0.7f, 1.0f, 1},
                          {0.8f, 0.55f, 1.0f, 1}};

} // namespace

int AppendParticles(const ParticleEffect& e, const ParticleFrame& f, std::vector<ParticleQuadVertex>& out,
                    size_t maxVertices) {
  const float duration = e.duration > 0 ? e.duration : 1.0f;
  const float t = std::clamp(e.elapsed() / duration, 0.0f, 1.0f);
  const int n = std::clamp(e.particleCount, 0, 512);
  const float s = f.scale;
  const uint32_t seed = e.seed();
  int added = 0;
  for (int i = 0; i < n; ++i) {
    if (out.size() + 4 > maxVertices) break;
    const float a = Hash(seed, i, 1), b = Hash(seed, i, 2), c = Hash(seed, i, 3);
    const float angle = a * 6.2831853f;
    const Vec3 ring{std::cos(angle), 0, std::sin(angle)};
    Vec3 p = f.origin;
    float size = 0.1f * s;
    Vec4 color = e.color;
    switch (e.kind) {
    case ParticleEffect::Kind::Hit: {
      const Vec3 dir = maths::Normalized(ring + Vec3(0, 0.4f + b, 0));
      p += dir * (0.3f + 0.9f * c) * EaseOut(t) * s;
      size = (0.16f + 0.08f * b) * (1.0f - t) * s;
      color = glm::mix(Vec4(1, 1, 1, 1), e.color, 0.3f + 0.7f * t);
      color.w = 1.0f - t * t;
      break;
    }
    case ParticleEffect::Kind::Speed: {
      const float life = Fract(t * 2.0f + static_cast<float>(i) / static_cast<float>(std::max(n, 1)));
      p += (ring * 0.35f + Vec3(0, (b - 0.5f) * 0.5f, 0)) * s - f.forward * (life * 1.4f * s);
      size = 0.09f * (1.0f - life) * s;
      color.w = (1.0f - life) * 0.8f;
      break;
    }
    case ParticleEffect::Kind::Death: {
      const Vec3 dir = maths::Normalized(Vec3(ring.x * (0.5f + b), 0.3f + c, ring.z * (0.5f + b)));
      p += dir * 1.6f * EaseOut(t) * s + Vec3(0, 0.6f * t * s, 0);
      size = (0.32f - 0.18f * t) * s * (0.7f + 0.6f * c);
      color = glm::mix(Vec4(1, 1, 1, 1), e.color, 0.5f);
      color.w = (1.0f - t) * 0.85f;
      break;
    }
    case ParticleEffect::Kind::Splash: {
      const float ang = 6.2831853f * static_cast<float>(i) / static_cast<float>(std::max(n, 1)) + a * 0.3f;
      const Vec3 dir{std::cos(ang), 0, std::sin(ang)};
      p += dir * (0.2f + 1.6f * EaseOut(t)) * s + Vec3(0, std::sin(3.14159f * t) * (0.4f + 0.5f * b) * s, 0);
      size = 0.13f * (1.0f - 0.6f * t) * s;
      color.w = 1.0f - t;
      break;
    }
    case ParticleEffect::Kind::SkillReady: {
      const float phase = Fract(t + static_cast<float>(i) / static_cast<float>(std::max(n, 1)));
      const float ang = 6.2831853f * (static_cast<float>(i) / static_cast<float>(std::max(n, 1)) + t * 0.5f);
      p += Vec3(std::cos(ang) * 0.65f, -0.4f + phase * 1.2f, std::sin(ang) * 0.65f) * s;
      size = 0.08f * std::sin(3.14159f * phase) * s + 0.01f;
      color = glm::mix(e.color, Vec4(1, 1, 1, 1), 0.4f * b);
      color.w = std::sin(3.14159f * phase);
      break;
    }
    case ParticleEffect::Kind::Confetti: {
      const float fall = t * (2.5f + 1.5f * c);
      p +=
          Vec3((a - 0.5f) * 3.0f, 2.5f - fall + 0.4f * std::sin(t * 12.0f + a * 6.0f), (b - 0.5f) * 3.0f) * s;
      size = 0.07f * s;
      color = kConfetti[i % 5];
      color.w = t > 0.8f ? (1.0f - t) * 5.0f : 1.0f;
      break;
    }
    }
    if (size <= 0.0005f || color.w <= 0.003f) continue;
    Quad(f, p, size, color, out);
    ++added;
  }
  return added;
}

} // namespace gl

#include "platform/gl/ParticleBuilder.h"

#include "platform/render.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// A band from `a` to `b`, `wa` and `wb` wide (half widths) across `sideA` and
// `sideB`: soft along both edges, bright along its middle.
void Band(const Vec3& a, const Vec3& sideA, float wa, const Vec4& ca, const Vec3& b, const Vec3& sideB,
          float wb, const Vec4& cb, std::vector<ParticleQuadVertex>& out) {
  out.push_back({a - sideA * wa, {0.5f, 0.0f}, ca});
  out.push_back({a + sideA * wa, {0.5f, 1.0f}, ca});
  out.push_back({b + sideB * wb, {0.5f, 1.0f}, cb});
  out.push_back({b - sideB * wb, {0.5f, 0.0f}, cb});
}

Vec4 WithAlpha(Vec4 c, float a) {
  c.w = a;
  return c;
}

const Vec4 kConfetti[] = {{1.0f, 0.42f, 0.45f, 1},
                          {1.0f, 0.82f, 0.3f, 1},
                          {0.45f, 0.85f, 0.55f, 1},
                          {0.4f, 0.7f, 1.0f, 1},
                          {0.8f, 0.55f, 1.0f, 1}};

struct Budget {
  std::vector<ParticleQuadVertex>& out;
  size_t maxVertices;
  int added = 0;
  bool Room() const { return out.size() + 4 <= maxVertices; }
};

// A ring in the view's plane around `f.origin`, `radius` across, `halfWidth` thick.
void Ring(const ParticleFrame& f, float radius, float halfWidth, const Vec4& color, int segments, Budget& b) {
  if (radius <= 0.0f || halfWidth <= 0.0f || color.w <= 0.003f) return;
  const float step = 6.2831853f / static_cast<float>(segments);
  for (int k = 0; k < segments && b.Room(); ++k) {
    const float a0 = step * static_cast<float>(k), a1 = a0 + step;
    const Vec3 d0 = f.cameraRight * std::cos(a0) + f.cameraUp * std::sin(a0);
    const Vec3 d1 = f.cameraRight * std::cos(a1) + f.cameraUp * std::sin(a1);
    Band(f.origin + d0 * radius, d0, halfWidth, color, f.origin + d1 * radius, d1, halfWidth, color, b.out);
    ++b.added;
  }
}

// Short strokes pointing away from the origin, from `inner` to `outer` out.
void Streaks(const ParticleFrame& f, int count, float turn, float inner, float outer, float halfWidth,
             const Vec4* colors, int colorCount, float alpha, Budget& b) {
  if (outer <= inner || alpha <= 0.003f) return;
  for (int k = 0; k < count && b.Room(); ++k) {
    const float a = 6.2831853f * (static_cast<float>(k) + turn) / static_cast<float>(count);
    const Vec3 d = f.cameraRight * std::cos(a) + f.cameraUp * std::sin(a);
    const Vec3 side = f.cameraUp * std::cos(a) - f.cameraRight * std::sin(a);
    const Vec4 c = WithAlpha(colors[k % colorCount], alpha);
    Band(f.origin + d * inner, side, halfWidth * 0.4f, c, f.origin + d * outer, side, halfWidth, c, b.out);
    ++b.added;
  }
}

void Blob(const ParticleFrame& f, const Vec3& at, float size, const Vec4& color, Budget& b) {
  if (size <= 0.0005f || color.w <= 0.003f || !b.Room()) return;
  Quad(f, at, size, color, b.out);
  ++b.added;
}

// A bump the player is in: a quick white flash, then a ring and strokes spreading
// out in the effect's warm colour, which reads on the pale floors.
void HitRing(const ParticleEffect& e, const ParticleFrame& f, float t, Budget& b) {
  const float s = f.scale;
  const Vec4 white{1, 1, 1, 1};
  if (t < 0.22f)
    Blob(f, f.origin, (0.3f + 0.25f * t / 0.22f) * s, WithAlpha(white, 0.85f * (1.0f - t / 0.22f)), b);
  const float spread = EaseOut(t);
  const float fade = std::pow(1.0f - t, 0.7f);
  Ring(f, (0.25f + 0.95f * spread) * s, 0.13f * s * (1.0f - 0.5f * t),
       WithAlpha(glm::mix(white, e.color, 0.55f + 0.45f * t), fade), std::clamp(e.particleCount, 8, 64), b);
  if (t < 0.7f) {
    const Vec4 stroke = glm::mix(white, e.color, 0.7f);
    Streaks(f, 8, Hash(e.seed(), 0, 7), (0.45f + 1.05f * spread) * s,
            (0.45f + 1.05f * spread + 0.45f * (1.0f - t / 0.7f)) * s, 0.085f * s, &stroke, 1, 1.0f - t / 0.7f,
            b);
  }
}

// The player's knock-off: a bigger flash, a ring in the effect's colour, strokes and
// shards in the party colours.
void KnockOffBurst(const ParticleEffect& e, const ParticleFrame& f, float t, Budget& b) {
  const float s = f.scale;
  const Vec4 white{1, 1, 1, 1};
  if (t < 0.25f) Blob(f, f.origin, (0.7f + 0.5f * t / 0.25f) * s, WithAlpha(white, 1.0f - t / 0.25f), b);
  const float spread = EaseOut(t);
  Ring(f, (0.3f + 1.0f * spread) * s, 0.12f * s * (1.0f - 0.5f * t),
       WithAlpha(glm::mix(white, e.color, 0.3f + 0.7f * t), (1.0f - t) * std::sqrt(1.0f - t)), 36, b);
  if (t < 0.7f)
    Streaks(f, 12, Hash(e.seed(), 0, 7), (0.45f + 1.9f * spread) * s,
            (0.45f + 1.9f * spread + 0.7f * (1.0f - t / 0.7f)) * s, 0.08f * s, kConfetti, 5, 1.0f - t / 0.7f,
            b);
  const int shards = std::clamp(e.particleCount, 0, 64);
  for (int i = 0; i < shards; ++i) {
    const float a = Hash(e.seed(), i, 1) * 6.2831853f, up = Hash(e.seed(), i, 2), far = Hash(e.seed(), i, 3);
    const Vec3 dir = maths::Normalized(Vec3(std::cos(a), 0.3f + up, std::sin(a)));
    const Vec3 at = f.origin + (dir * (1.2f + 1.4f * far) * spread - Vec3(0, 1.2f * t * t, 0)) * s;
    Blob(f, at, 0.15f * s * (1.0f - 0.5f * t), WithAlpha(kConfetti[i % 5], 1.0f - t * t), b);
  }
}

// A dash: a pool of light on the floor under the object, a soft aura behind it (what
// stands in front hides its middle) and speed lines streaming back from it, all
// beating. The aura rises from the object: centred a little above it and fading to
// nothing halfway down, so the floor never cuts it with a hard line (and the part
// that would show nothing is not drawn).
void Halo(const ParticleEffect& e, const ParticleFrame& f, float t, Budget& b) {
  const float s = f.scale;
  const float beat = 1.0f + 0.08f * std::sin(6.2831853f * 3.0f * t);
  const Vec4 white{1.0f};
  if (b.Room()) { // flat on the floor, just above it
    const Vec3 foot = f.origin + Vec3(0.0f, -0.45f * s, 0.0f);
    const Vec3 x{0.9f * s * beat, 0, 0}, z{0, 0, 0.9f * s * beat};
    const Vec4 c = WithAlpha(e.color, 0.8f * e.color.w);
    b.out.push_back({foot - x - z, {0, 0}, c});
    b.out.push_back({foot + x - z, {1, 0}, c});
    b.out.push_back({foot + x + z, {1, 1}, c});
    b.out.push_back({foot - x + z, {0, 1}, c});
    ++b.added;
  }
  const Vec3 centre = f.origin + Vec3(0.0f, 0.3f * s, 0.0f);
  for (const auto& [size, whiten] : {std::pair{1.05f, 0.0f}, std::pair{0.78f, 0.5f}}) {
    if (!b.Room()) return;
    const Vec3 r = f.cameraRight * (size * s * beat);
    const Vec3 u = f.cameraUp * (size * s * beat);
    const Vec4 top = glm::mix(e.color, white, whiten);
    const Vec4 foot = WithAlpha(top, 0.0f);
    b.out.push_back({centre - r - u * 0.5f, {0, 0.25f}, foot});
    b.out.push_back({centre + r - u * 0.5f, {1, 0.25f}, foot});
    b.out.push_back({centre + r + u, {1, 1}, top});
    b.out.push_back({centre - r + u, {0, 1}, top});
    ++b.added;
  }
  // Speed lines: each runs back from the body and fades, then starts again.
  const Vec3 back = -maths::Normalized(Vec3(f.forward.x, 0.0f, f.forward.z));
  const Vec3 side = glm::cross(maths::kUp, back);
  const Vec3 lift = glm::cross(back, side);
  constexpr int kLines = 6;
  for (int k = 0; k < kLines && b.Room(); ++k) {
    const float phase = Fract(t * 2.0f + static_cast<float>(k) / kLines);
    const float across = (Hash(e.seed(), k, 4) - 0.5f) * 0.9f * s;
    const float height = (Hash(e.seed(), k, 5) - 0.4f) * 0.6f * s;
    const Vec3 start =
        f.origin + side * across + Vec3(0.0f, height, 0.0f) + back * ((0.45f + 1.1f * phase) * s);
    const Vec4 c = WithAlpha(glm::mix(e.color, white, 0.6f), std::sin(3.14159f * phase));
    Band(start, lift, 0.035f * s, c, start + back * (0.55f * s), lift, 0.01f * s, WithAlpha(c, 0.0f), b.out);
    ++b.added;
  }
}

} // namespace

int AppendTrail(const Trail& trail, const Vec3& eye, float scale, std::vector<ParticleQuadVertex>& out,
                size_t maxVertices) {
  const int n = trail.sampleCount();
  if (n < 2 || trail.lifetime <= 0.0f) return 0;
  Budget b{out, maxVertices};
  auto at = [&](int i) { return trail.sample(i).position; };
  // Across the ribbon, facing the viewer, at sample i (its direction from its neighbours).
  auto side = [&](int i) {
    const Vec3 along = at(std::min(i + 1, n - 1)) - at(std::max(i - 1, 0));
    const Vec3 across = glm::cross(along, eye - at(i));
    const float length = glm::length(across);
    return length > 1e-6f ? across / length : Vec3(0.0f);
  };
  auto life = [&](int i) {
    return std::clamp(1.0f - (trail.now() - trail.sample(i).time) / trail.lifetime, 0.0f, 1.0f);
  };
  // Bold for most of its length, narrowing and fading only toward the tail.
  auto wide = [&](float l) { return trail.width * scale * (0.35f + 0.65f * l); };
  auto tint = [&](float l) { return glm::mix(trail.tailColor, trail.headColor, std::sqrt(l)); };
  Vec3 sideA = side(0);
  float lifeA = life(0);
  for (int i = 0; i + 1 < n && b.Room(); ++i) {
    const Vec3 sideB = side(i + 1);
    const float lifeB = life(i + 1);
    const Vec4 ca = tint(lifeA), cb = tint(lifeB);
    if (ca.w > 0.003f || cb.w > 0.003f) {
      Band(at(i), sideA, wide(lifeA), ca, at(i + 1), sideB, wide(lifeB), cb, out);
      ++b.added;
    }
    sideA = sideB;
    lifeA = lifeB;
  }
  return b.added;
}

namespace {

// Particle `i` of `n` of a sprite effect `t` through its life (0 to 1): where it is,
// how big and in what colour (a size or alpha of about 0 leaves it out).
void PlaceSprite(const ParticleEffect& e, const ParticleFrame& f, float t, int i, int n, Vec3& p, float& size,
                 Vec4& color) {
  const float s = f.scale;
  const uint32_t seed = e.seed();
  const float a = Hash(seed, i, 1), b = Hash(seed, i, 2), c = Hash(seed, i, 3);
  const float angle = a * 6.2831853f;
  const Vec3 ring{std::cos(angle), 0, std::sin(angle)};
  p = f.origin;
  size = 0.1f * s;
  color = e.color;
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
    p += Vec3((a - 0.5f) * 3.0f, 2.5f - fall + 0.4f * std::sin(t * 12.0f + a * 6.0f), (b - 0.5f) * 3.0f) * s;
    size = 0.07f * s;
    color = kConfetti[i % 5];
    color.w = t > 0.8f ? (1.0f - t) * 5.0f : 1.0f;
    break;
  }
  case ParticleEffect::Kind::Ring:
  case ParticleEffect::Kind::Burst:
  case ParticleEffect::Kind::Glow:
    break; // drawn above
  }
}

} // namespace

int AppendParticles(const ParticleEffect& e, const ParticleFrame& f, std::vector<ParticleQuadVertex>& out,
                    size_t maxVertices) {
  const float duration = e.duration > 0 ? e.duration : 1.0f;
  const float t = std::clamp(e.elapsed() / duration, 0.0f, 1.0f);
  const int n = std::clamp(e.particleCount, 0, 512);
  switch (e.kind) {
  case ParticleEffect::Kind::Ring:
  case ParticleEffect::Kind::Burst:
  case ParticleEffect::Kind::Glow: {
    Budget b{out, maxVertices};
    if (e.kind == ParticleEffect::Kind::Ring) HitRing(e, f, t, b);
    if (e.kind == ParticleEffect::Kind::Burst) KnockOffBurst(e, f, t, b);
    if (e.kind == ParticleEffect::Kind::Glow) Halo(e, f, t, b);
    return b.added;
  }
  default:
    break;
  }
  int added = 0;
  for (int i = 0; i < n; ++i) {
    if (out.size() + 4 > maxVertices) break;
    Vec3 p;
    float size = 0;
    Vec4 color;
    PlaceSprite(e, f, t, i, n, p, size, color);
    if (size <= 0.0005f || color.w <= 0.003f) continue;
    Quad(f, p, size, color, out);
    ++added;
  }
  return added;
}

} // namespace gl

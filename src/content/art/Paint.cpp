/*
 * Paints textures on the CPU from arithmetic alone. Hash2 turns lattice coordinates into
 * repeatable values, Noise blends four of them, and Fbm sums octaves of Noise. The Sd functions
 * return distances that are negative inside a shape, so callers join shapes with min, intersect
 * them with max and grow one by subtracting. Painter turns such a distance into pixel coverage and
 * blends it over a premultiplied canvas, so shapes are laid down back to front before WriteTo
 * stores straight-alpha bytes. PaintTexture bypasses the canvas and stores a colour function's
 * results directly.
 */
#include "content/art/Paint.h"

#include "content/art/ArtCache.h"

#include <cmath>

namespace art {

// Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way.
float Hash2(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // 24 bits fit a float exactly, so the result stays below 1.
  return static_cast<float>(h & 0xffffff) / 16777216.0f;
}

float Smooth(float e0, float e1, float x) {
  // The edges may fall but must differ: Smooth(0.24, 0.16, d) is 0 at d = 0.24, 0.5 at 0.2 and 1
  // at 0.16.
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float Noise(float x, float y, int seed, int period) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // The second modulo brings negative cells into range: with period 8, cell -1 becomes 7.
  auto wrap = [&](int v) { return period > 0 ? ((v % period) + period) % period : v; };
  const float a = Hash2(wrap(x0), y0, seed), b = Hash2(wrap(x0 + 1), y0, seed);
  const float c = Hash2(wrap(x0), y0 + 1, seed), d = Hash2(wrap(x0 + 1), y0 + 1, seed);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  return glm::mix(glm::mix(a, b, sx), glm::mix(c, d, sx), sy);
}

float Fbm(float x, float y, int seed, int octaves, int period) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y, seed + i * 17, period) * amp;
    norm += amp;
    x *= 2;
    y *= 2;
    // The period doubles along with x, so the higher octaves still tile over the same width.
    period *= 2;
    amp *= 0.5f;
  }
  // Dividing by the summed weights keeps the range of Noise; it needs at least one octave.
  return sum / norm;
}

float SdCircle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float SdBox(Vec2 p, Vec2 c, Vec2 half, float radius) {
  // `half` includes the rounding, so a radius equal to the smaller half gives a capsule.
  const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b, float r) {
  const Vec2 pa = p - a, ba = b - a;
  // The floor on the divisor turns a zero-length segment into a circle around `a`.
  const float h = std::clamp(glm::dot(pa, ba) / std::max(glm::dot(ba, ba), 1e-9f), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float SdPolygon(Vec2 p, const Vec2* v, int n) {
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // The half-open test (>= at one end, < at the other) counts a vertex shared by two edges once,
    // so the sign flips correctly for concave outlines and either winding.
    const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdStar(Vec2 p, Vec2 c, float outer, float inner, int points, float rotation) {
  Vec2 v[32];
  // Two vertices per point, so the array holds stars of up to 16 points.
  const int n = std::min(points * 2, 32);
  for (int i = 0; i < n; ++i) {
    const float a = rotation + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
    const float r = (i % 2 == 0) ? outer : inner;
    v[i] = c + Vec2(std::sin(a), -std::cos(a)) * r;
  }
  return SdPolygon(p, v, n);
}

Painter::Painter(int size)
    : size_(size), px_(static_cast<size_t>(size) * static_cast<size_t>(size), Vec4(0)) {}

void Painter::Fill(const std::function<float(Vec2)>& sd, const Vec4& color) {
  const float k = static_cast<float>(size_);
  for (int y = 0; y < size_; ++y)
    for (int x = 0; x < size_; ++x) {
      const Vec2 p{(static_cast<float>(x) + 0.5f) / k, (static_cast<float>(y) + 0.5f) / k};
      // The distance in pixels becomes a one-pixel ramp: an edge through the pixel's centre covers
      // 0.5, half a pixel further in covers 1.
      const float cover = std::clamp(0.5f - sd(p) * k, 0.0f, 1.0f);
      if (cover <= 0) continue;
      const float a = color.w * cover;
      Vec4& d = px_[static_cast<size_t>(y) * static_cast<size_t>(size_) + static_cast<size_t>(x)];
      d = Vec4(Vec3(color) * a, a) + d * (1.0f - a);
    }
}

void Painter::FillShadowed(const std::function<float(Vec2)>& sd, const Vec4& color, float offset) {
  // Sampling at p minus the offset moves the shape by plus the offset.
  Fill([&](Vec2 p) { return sd(p - Vec2(offset * 0.4f, offset)) - 0.004f; }, Vec4(0.1f, 0.08f, 0.2f, 0.28f));
  Fill(sd, color);
}

void Painter::Stroke(const std::function<float(Vec2)>& sd, float width, const Vec4& color) {
  Fill([&](Vec2 p) { return std::abs(sd(p)) - width * 0.5f; }, color);
}

std::shared_ptr<Texture> Painter::ToTexture() const {
  auto t = std::make_shared<Texture>();
  t->Resize(size_, size_);
  WriteTo(*t);
  return t;
}

void Painter::WriteTo(Texture& t) const {
  for (size_t i = 0; i < px_.size(); ++i) {
    const Vec4& c = px_[i];
    // Undoes the premultiplication; nearly empty pixels become black instead of dividing by zero.
    const Vec3 rgb = c.w > 1e-5f ? Vec3(c) / c.w : Vec3(0);
    for (int k = 0; k < 3; ++k)
      t.rgba[i * 4 + static_cast<size_t>(k)] =
          static_cast<uint8_t>(std::lround(std::clamp(rgb[k], 0.0f, 1.0f) * 255));
    t.rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(c.w, 0.0f, 1.0f) * 255));
  }
  t.Touch();
}

void PaintTexture(Texture& t, const std::function<Vec4(float, float)>& f) {
  const int w = t.width, h = t.height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vec4 c = f((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                       (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
      for (int k = 0; k < 4; ++k)
        t.rgba[i + static_cast<size_t>(k)] =
            static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
    }
  t.Touch();
}

std::shared_ptr<Texture> MakeTexture(std::string name, int w, int h, std::function<Vec4(float, float)> f) {
  // Painting may happen later, so `f` moves into the closure and whatever it refers to must
  // outlive that.
  return LazyArt(std::move(name), w, h, [f = std::move(f)](Texture& t) { PaintTexture(t, f); });
}

} // namespace art

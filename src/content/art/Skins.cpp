/*
 * Paints the fur patterns as functions of (u, v) and wraps them into shared materials. Since u
 * runs around the body, u = 0 and u = 1 meet at the back, and the repeating patterns use whole
 * repeats or a wrapped hash to match there. Front and Belly are shared masks that keep markings
 * off, or bring a light colour onto, the face and underside. kSkins pairs each painter with its
 * name, and both public lists are built from it in the same order, once.
 */
#include "content/art/Skins.h"

#include "content/art/MeshBuilder.h"
#include "content/art/Paint.h"

#include <cmath>

namespace art {
namespace {

constexpr int kW = 256, kH = 128;

// 1 on the face and chest (front, lower half), 0 on the back.
float Front(float u, float v, float width) {
  // A bell curve around the face: at `width` away from u = 0.5 the mask has dropped to about 0.37.
  const float du = (u - 0.5f) / width;
  return std::exp(-du * du) * Smooth(0.35f, 0.6f, v);
}
float Belly(float u, float v) {
  // Full strength below the face and about half at the back, so the light underside goes all the
  // way round.
  return Smooth(0.62f, 0.82f, v) * (0.5f + 0.5f * std::exp(-std::pow((u - 0.5f) / 0.25f, 2.0f)));
}
// The clamp lets painters pass weights outside 0..1.
Vec4 Mix(const Vec4& a, const Vec4& b, float t) { return glm::mix(a, b, std::clamp(t, 0.0f, 1.0f)); }

Vec4 Ginger(float u, float v) {
  const Vec4 base = Rgb(255, 158, 72), stripe = Rgb(214, 100, 38), cream = Rgb(255, 232, 196);
  // Scaling u by 8 with period 8 makes the noise tile around the body.
  const float wobble = Fbm(u * 8, v * 6, 3, 3, 8) * 0.9f;
  // 14 half turns are 7 whole waves, so the stripes meet at the back. Their number must stay even.
  const float s = std::sin((u * 14.0f + wobble) * 6.2831853f * 0.5f);
  const float stripes =
      Smooth(0.35f, 0.6f, s) * (1.0f - Front(u, v, 0.16f)) * (1.0f - Smooth(0.7f, 0.85f, v));
  Vec4 c = Mix(base, stripe, stripes * 0.85f);
  return Mix(c, cream, std::max(Belly(u, v), Front(u, v, 0.11f) * 0.9f));
}

Vec4 Tuxedo(float u, float v) {
  const Vec4 black = Rgb(52, 50, 64), white = Rgb(250, 248, 244);
  // The bib widens downwards: its half width is about 0.12 at v = 0.5 and 0.245 at v = 1.
  const float bib = Smooth(0.14f, 0.1f, std::abs(u - 0.5f) - (v - 0.5f) * 0.25f) * Smooth(0.46f, 0.52f, v);
  const float muzzle = Smooth(0.1f, 0.07f, glm::length(Vec2((u - 0.5f) * 1.6f, v - 0.55f)));
  const float paws = Smooth(0.86f, 0.9f, v);
  return Mix(black, white, std::max({bib, muzzle, paws}));
}

Vec4 Calico(float u, float v) {
  const Vec4 white = Rgb(255, 250, 242), orange = Rgb(244, 150, 64), black = Rgb(66, 58, 64);
  // Two seeds give independent patches. Black is mixed in after orange, so it wins where they
  // overlap.
  const float a = Fbm(u * 6, v * 4, 11, 4, 6), b = Fbm(u * 6, v * 4, 29, 4, 6);
  Vec4 c = white;
  c = Mix(c, orange, Smooth(0.56f, 0.6f, a) * (1.0f - Belly(u, v)));
  c = Mix(c, black, Smooth(0.6f, 0.64f, b) * (1.0f - Belly(u, v)) * (1.0f - Front(u, v, 0.1f)));
  return c;
}

Vec4 Leopard(float u, float v) {
  const Vec4 base = Rgb(236, 226, 214), spot = Rgb(96, 88, 98), ring = Rgb(176, 160, 150);
  // Spots on a jittered grid that wraps around the body.
  const int cellsU = 16, cellsV = 8;
  float best = 9;
  // A jittered centre next door can be nearer than the cell's own, so the neighbours are searched
  // too.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = static_cast<int>(std::floor(u * cellsU)) + dx,
                cy = static_cast<int>(std::floor(v * cellsV)) + dy;
      // The hash takes the wrapped column while the position keeps the unwrapped one: column -1
      // gets the jitter of column 15 but lies left of u = 0, so spots cross the seam whole.
      const int wx = ((cx % cellsU) + cellsU) % cellsU;
      const Vec2 center{(static_cast<float>(cx) + 0.2f + 0.6f * Hash2(wx, cy, 5)) / cellsU,
                        (static_cast<float>(cy) + 0.2f + 0.6f * Hash2(wx, cy, 9)) / cellsV};
      best = std::min(best, glm::length((Vec2(u, v) - center) * Vec2(cellsU, cellsV)));
    }
  // The ring is a larger disc; the spot painted next covers its middle.
  Vec4 c = Mix(base, ring, Smooth(0.42f, 0.36f, best) * 0.8f);
  c = Mix(c, spot, Smooth(0.26f, 0.2f, best));
  return Mix(c, Rgb(250, 246, 240), Belly(u, v) * 0.9f);
}

Vec4 Siamese(float u, float v) {
  const Vec4 cream = Rgb(250, 236, 214), point = Rgb(112, 84, 70);
  const float ears = Smooth(0.2f, 0.06f, v);
  const float mask = Smooth(0.16f, 0.06f, glm::length(Vec2((u - 0.5f) * 1.3f, v - 0.52f)));
  // min(u, 1 - u) is the distance to the back seam, equal on both sides of it.
  const float back = Smooth(0.18f, 0.05f, std::min(u, 1.0f - u)) * Smooth(0.35f, 0.5f, v) * 0.9f; // tail side
  const float feet = Smooth(0.88f, 0.95f, v);
  // Taking the strongest mark keeps overlaps from adding up.
  return Mix(cream, point, std::max({ears, mask * 0.95f, back, feet}));
}

Vec4 Smoky(float u, float v) {
  const Vec4 top = Rgb(126, 144, 176), bottom = Rgb(186, 200, 222);
  const float fur = Fbm(u * 24, v * 12, 41, 3, 24) * 0.12f;
  Vec4 c = Mix(top, bottom, v * 0.8f + fur);
  return Mix(c, Rgb(232, 238, 248), Front(u, v, 0.1f) * 0.8f);
}

Vec4 Bubblegum(float u, float v) {
  const Vec4 pink = Rgb(255, 160, 196), white = Rgb(255, 246, 250);
  const float cu = u * 12, cv = v * 6;
  const float row = std::floor(cv);
  // Odd rows move by half a cell. With 12 whole cells around, the dots still meet at the seam.
  const float shift = std::fmod(row, 2.0f) * 0.5f;
  const Vec2 cell{cu + shift - std::floor(cu + shift) - 0.5f, cv - row - 0.5f};
  const float dot = Smooth(0.26f, 0.22f, glm::length(cell * Vec2(1.0f, 1.0f)));
  return Mix(Mix(pink, white, dot * 0.95f), white, Belly(u, v) * 0.6f);
}

Vec4 Starry(float u, float v) {
  const Vec4 top = Rgb(140, 110, 220), bottom = Rgb(196, 170, 245), star = Rgb(255, 228, 120);
  Vec4 c = Mix(top, bottom, v);
  const int cellsU = 10, cellsV = 5;
  const int cx = static_cast<int>(std::floor(u * cellsU)), cy = static_cast<int>(std::floor(v * cellsV));
  // The centre stays 0.3 to 0.7 into its cell and the star's radius is 0.3, so its points reach
  // the border at most and checking one cell is enough.
  const Vec2 center{(static_cast<float>(cx) + 0.3f + 0.4f * Hash2(cx, cy, 77)) / cellsU,
                    (static_cast<float>(cy) + 0.3f + 0.4f * Hash2(cx, cy, 78)) / cellsV};
  const Vec2 p = (Vec2(u, v) - center) * Vec2(cellsU, cellsV);
  const float d = SdStar(p, {0, 0}, 0.3f, 0.13f, 5, Hash2(cx, cy, 79));
  c = Mix(c, star, Smooth(0.03f, -0.03f, d));
  return Mix(c, Rgb(236, 226, 255), Belly(u, v) * 0.5f);
}

struct SkinDef {
  const char* name;
  Vec4 (*paint)(float, float);
};
// The array has a fixed size, so a raised count without a new entry would leave a null name and
// painter at the end.
const SkinDef kSkins[kBodySkinCount] = {{"Ginger", Ginger},       {"Tuxedo", Tuxedo},   {"Calico", Calico},
                                        {"Leopard", Leopard},     {"Siamese", Siamese}, {"Smoky", Smoky},
                                        {"Bubblegum", Bubblegum}, {"Starry", Starry}};

} // namespace

const std::vector<std::shared_ptr<Material>>& BodySkinMaterials() {
  static const std::vector<std::shared_ptr<Material>> materials = [] {
    std::vector<std::shared_ptr<Material>> out;
    for (const SkinDef& s : kSkins) {
      auto m = std::make_shared<Material>();
      // The name also goes to MakeTexture as the cache name, so it must be unique among generated
      // textures.
      m->name = std::string("skin_") + s.name;
      m->texture = MakeTexture(m->name, kW, kH, [paint = s.paint](float u, float v) { return paint(u, v); });
      m->rimLight = 0.3f;
      out.push_back(std::move(m));
    }
    return out;
  }();
  return materials;
}

const std::vector<std::string>& BodySkinNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const SkinDef& s : kSkins) out.emplace_back(s.name);
    return out;
  }();
  return names;
}

} // namespace art

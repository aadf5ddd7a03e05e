/*
 * Halves an RGBA8 image into its next mip level on the CPU. For each destination texel a tap per
 * axis names two source texels and a weight; the four texels are read, as linear light through a
 * table when the image is sRGB, blended and encoded back to bytes. Feeding each result in as the
 * next source gives the rest of the chain.
 */
#include "platform/gl/MipChain.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gl {
namespace {

// Filled on the first call and then shared, so reading a texel costs a lookup and not a pow.
const std::array<float, 256>& SrgbToLinear() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const float c = static_cast<float>(i) / 255.0f;
      t[static_cast<size_t>(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    }
    return t;
  }();
  return table;
}

uint8_t LinearToSrgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<uint8_t>(std::lround(s * 255.0f));
}

// Where the centre of destination texel `i` falls in the source: the first of the two
// texels it blends and the weight of the second.
struct Tap {
  int first, second;
  float weight;
};
Tap TapAt(int i, int from, int to) {
  // Texel centres sit at i + 0.5. From 8 to 4, i = 1 lands on 2.5: texels 2 and 3, half each. From
  // 5 to 2, i = 0 lands on 0.75: texels 0 and 1, the second weighing 0.75.
  const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(from) / static_cast<float>(to) - 0.5f;
  const int first = std::clamp(static_cast<int>(std::floor(at)), 0, from - 1);
  return {first, std::min(first + 1, from - 1), at - std::floor(at)};
}

} // namespace

void DownsampleLevel(const uint8_t* rgba, int width, int height, bool srgb, std::vector<uint8_t>& out) {
  const int w = std::max(1, width / 2), h = std::max(1, height / 2);
  // The resize may move the storage, so `rgba` must not point into `out`.
  out.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  const std::array<float, 256>& linear = SrgbToLinear();
  auto texel = [&](int x, int y, int k) {
    const uint8_t v =
        rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u +
             static_cast<size_t>(k)];
    return srgb && k < 3 ? linear[v] : static_cast<float>(v) / 255.0f;
  };
  for (int y = 0; y < h; ++y) {
    const Tap ty = TapAt(y, height, h);
    for (int x = 0; x < w; ++x) {
      const Tap tx = TapAt(x, width, w);
      uint8_t* d = &out[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4u];
      for (int k = 0; k < 4; ++k) {
        const float top =
            texel(tx.first, ty.first, k) * (1 - tx.weight) + texel(tx.second, ty.first, k) * tx.weight;
        const float bottom =
            texel(tx.first, ty.second, k) * (1 - tx.weight) + texel(tx.second, ty.second, k) * tx.weight;
        const float v = top * (1 - ty.weight) + bottom * ty.weight;
        d[k] = srgb && k < 3 ? LinearToSrgb(v)
                             : static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
      }
    }
  }
}

} // namespace gl

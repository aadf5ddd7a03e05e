// Mipmap levels made on the CPU for art (platform/gl/MipChain.h): the numbers of a few
// small images, and in a real GL context the same levels the GPU's glGenerateMipmap
// makes, within one step of rounding.
#include "platform/gl/MipChain.h"
#include "platform/sdl/GameWindow.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Grey(std::initializer_list<uint8_t> values, uint8_t alpha = 255) {
  std::vector<uint8_t> out;
  for (uint8_t v : values) out.insert(out.end(), {v, v, v, alpha});
  return out;
}

} // namespace

TEST(MipChain, EachLevelIsTheSampleAtItsTexelCentres) {
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    int width, height;
    bool srgb;
    std::vector<uint8_t> expected; // the next level's red channel
  };
  const Case cases[] = {
      {"2 x 2, plain: the mean", Grey({0, 255, 255, 255}), 2, 2, false, {191}},
      {"2 x 2, sRGB: the mean in linear light", Grey({0, 255, 0, 255}), 2, 2, true, {188}},
      {"4 x 1 halves to 2 x 1", Grey({10, 20, 30, 50}), 4, 1, false, {15, 40}},
      {"1 x 3 to 1 x 1: the middle texel", Grey({0, 200, 0}), 1, 3, false, {200}},
      {"3 x 1 to 1 x 1, sRGB", Grey({0, 77, 0}), 3, 1, true, {77}},
      {"1 x 1 stays", Grey({99}), 1, 1, true, {99}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    gl::DownsampleLevel(c.image.data(), c.width, c.height, c.srgb, out);
    ASSERT_EQ(out.size(), c.expected.size() * 4) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(out[i * 4], c.expected[i]) << c.what << " texel " << i;
  }
  // Alpha is averaged as it is, never as sRGB.
  std::vector<uint8_t> half = Grey({255, 255}, 0);
  half[7] = 255;
  std::vector<uint8_t> out;
  gl::DownsampleLevel(half.data(), 2, 1, true, out);
  EXPECT_EQ(out[3], 128);
}

// The levels of art drawn from afar are the GPU's, so nothing looks different.
TEST(RenderMipChain, TheLevelsAreTheOnesTheGpuMakes) {
  if (testsupport::RanUnderXvfb()) return;
  sdl::GameWindow window;
  ASSERT_TRUE(testsupport::OpenWindow(window, /*hidden=*/true));
  // Noise-like colours and alpha at a size that halves unevenly (as the floors' 384 does).
  const int w = 24, h = 12;
  std::vector<uint8_t> image(static_cast<size_t>(w * h * 4));
  uint32_t state = 12345;
  for (uint8_t& v : image) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(state >> 24);
  }
  for (bool srgb : {false, true}) {
    const GLint format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    std::vector<uint8_t> above = image, ours, gpu;
    int lw = w, lh = h;
    for (int level = 1; lw > 1 || lh > 1; ++level) {
      gl::DownsampleLevel(above.data(), lw, lh, srgb, ours);
      lw = std::max(1, lw / 2);
      lh = std::max(1, lh / 2);
      gpu.assign(ours.size(), 0);
      glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, gpu.data());
      int worst = 0;
      for (size_t i = 0; i < gpu.size(); ++i) worst = std::max(worst, std::abs(int(gpu[i]) - int(ours[i])));
      EXPECT_LE(worst, 1) << (srgb ? "sRGB" : "plain") << " level " << level << " (" << lw << " x " << lh
                          << ")";
      // Each level from the GPU's level above, as the GPU itself goes down the chain.
      above = gpu;
    }
    glDeleteTextures(1, &t);
  }
}

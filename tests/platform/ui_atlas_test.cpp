// The UI's texture page (platform/gl/UiAtlas.h) in a real GL context: read back from
// the GPU, every region is where its coordinates point, and a page that grew or was
// refilled holds only what was added since (the gaps filtering reaches into are clear).
#include "platform/gl/UiAtlas.h"
#include "platform/sdl/GameWindow.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Placed {
  gl::AtlasRegion region;
  uint8_t value;
};

// The page as the GPU holds it, as red values.
std::vector<uint8_t> ReadRed(unsigned texture, int w, int h) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4u, 7);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint8_t> red(rgba.size() / 4);
  for (size_t i = 0; i < red.size(); ++i) red[i] = rgba[i * 4];
  return red;
}

// Every texel of the page: the value of the region (or the white block) it lies in, 0
// elsewhere.
void ExpectPage(const gl::UiAtlas& atlas, unsigned texture, const std::vector<Placed>& live) {
  const int w = atlas.width(), h = atlas.height();
  const std::vector<uint8_t> red = ReadRed(texture, w, h);
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t want = (x < 4 && y < 4) ? 255 : 0;
      for (const Placed& p : live) {
        const int x0 = static_cast<int>(p.region.uv0.x * static_cast<float>(w) + 0.5f);
        const int y0 = static_cast<int>(p.region.uv0.y * static_cast<float>(h) + 0.5f);
        if (x >= x0 && x < x0 + p.region.width && y >= y0 && y < y0 + p.region.height) want = p.value;
      }
      if (red[static_cast<size_t>(y * w + x)] != want && ++wrong <= 3)
        ADD_FAILURE() << "texel " << x << "," << y << " of " << w << "x" << h << " is "
                      << int(red[static_cast<size_t>(y * w + x)]) << ", not " << int(want);
    }
  EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(RenderUiAtlas, AGrownOrRefilledPageHoldsEachRegionWhereItPointsAndNothingOlder) {
  if (testsupport::RanUnderXvfb()) return;
  sdl::GameWindow window;
  ASSERT_TRUE(testsupport::OpenWindow(window, /*hidden=*/true));

  gl::UiAtlas atlas(64, 16);
  const std::vector<uint8_t> block(20 * 6 * 4, 0);
  std::vector<Placed> live;
  uint8_t value = 10;
  auto add = [&] {
    std::vector<uint8_t> pixels = block;
    for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = value;
    live.push_back({atlas.Add(20, 6, pixels.data(), 20 * 4), value});
    value = static_cast<uint8_t>(value + 10);
    return live.back().region;
  };

  struct Step {
    const char* what;
    int rows; // the page's rows once it turned over
  } steps[] = {
      {"the first fill grows the page", 32}, {"and the second", 64}, {"a full page is refilled", 64}};
  const int firstRows = atlas.height();
  EXPECT_EQ(firstRows, 16);
  add();
  ExpectPage(atlas, atlas.Bind(), live);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const uint32_t generation = atlas.generation();
    while (atlas.generation() == generation) {
      const gl::AtlasRegion r = add();
      ASSERT_TRUE(r.valid());
      if (atlas.generation() != generation) live.erase(live.begin(), live.end() - 1);
    }
    EXPECT_EQ(atlas.height(), s.rows);
    EXPECT_EQ(atlas.generation(), generation + 1);
    EXPECT_TRUE(atlas.Current(live.back().region));
    ExpectPage(atlas, atlas.Bind(), live);
    EXPECT_EQ(atlas.stagedBytes(), 0u);
    // More added after a bind goes up on its own.
    add();
    ExpectPage(atlas, atlas.Bind(), live);
  }
  // Taller than a whole page: refused.
  std::vector<uint8_t> tall(4 * 70 * 4, 50);
  EXPECT_FALSE(atlas.Add(4, 70, tall.data(), 16).valid());
}

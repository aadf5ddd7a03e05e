// The shop in a window under Xvfb, checked on its pixels: where the preview cat
// stands at the window sizes players have, and what a tap on the reward dialog does.
#include "render_shot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using rendertest::Centroid;
using rendertest::DiffCentroid;
using rendertest::Shot;
using rendertest::TakeShot;

namespace {

class RenderShop : public ::testing::Test {
protected:
  void SetUp() override {
    if (!rendertest::HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
  }
};

struct WindowSize {
  int width, height;
};

TEST_F(RenderShop, ThePreviewCatStandsInTheLeftHalfBesideTheItemsAtEverySize) {
  // The cat turns on its stage while nothing else in the shop moves, so two pictures
  // half a second apart differ where the cat is.
  const WindowSize sizes[] = {{1280, 720}, {1024, 768}, {800, 480}, {2340, 1080}};
  for (const WindowSize& size : sizes) {
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(tag);
    const std::string resize =
        "resize:" + std::to_string(size.width) + "," + std::to_string(size.height) + "@0";
    const Shot a = TakeShot("shop_cat_a_" + tag, "shop", 50, resize, false, "2400x1200");
    const Shot b = TakeShot("shop_cat_b_" + tag, "shop", 80, resize, false, "2400x1200");
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.width, size.width);
    ASSERT_EQ(a.height, size.height);
    const Centroid cat = DiffCentroid(a, b, 60);
    int rightHalf = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = a.width / 2; x < a.width; ++x) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(int(a.at(x, y)[k]) - int(b.at(x, y)[k]));
        rightHalf += d >= 60;
      }
    // A cat drawn in plain view: its turn shows on a good part of the screen...
    ASSERT_GT(cat.count, a.width * a.height / 200) << "no cat in plain view";
    // ...in the left half, left of the items panel, not under it.
    EXPECT_LT(cat.x, a.width * 0.45);
    EXPECT_LT(rightHalf, cat.count / 50) << "the cat reaches into the right half";
  }
}

} // namespace

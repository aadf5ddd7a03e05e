// The sky in a real window (Xvfb + Mesa), checked on its pixels: below the horizon
// the cloud sea shows white puffs over blue water, drifting with time; without the
// sea the void is the sky's plain gradient.
#include "platform/engine.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sdl/GameWindow.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SeaPixels {
  double cloud = 0, water = 0; // shares of the lower half's pixels
  std::vector<uint8_t> rgba;
};

class RenderSky : public ::testing::Test {
protected:
  void TearDown() override {
    if (window_) window_->Detach();
    engine_.reset();
    window_.reset();
  }

  // A camera 10 units up, looking 20 degrees down over nothing but the void; the
  // lower half of the picture after `frames` frames.
  SeaPixels Look(bool sea, int frames) {
    SeaPixels out;
    window_ = testsupport::OpenTestWindow();
    if (!window_) return out;
    engine_ = std::make_unique<Engine>();
    engine_->scenes().Register(0, "Void", [sea](Scene& s) {
      GameObject* eye = s.CreateRoot("Main Camera");
      eye->SetLocalPosition({0, 10, 0});
      eye->SetLocalEulerAngles({20, 0, 0});
      eye->AddComponent<Camera>()->cloudSea = sea;
    });
    window_->Attach(*engine_);
    engine_->scenes().LoadSceneNow(0);
    for (int i = 0; i < frames; ++i) engine_->Frame(1.0f / 60.0f);
    int w = 0, h = 0;
    if (!window_->ReadPixels(out.rgba, w, h) || w <= 0 || h <= 0) {
      ADD_FAILURE() << "no pixels";
      return out;
    }
    long cloud = 0, water = 0, all = 0;
    for (int y = h / 2; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &out.rgba[(static_cast<size_t>(y) * w + x) * 4];
        cloud += p[0] > 215 && p[1] > 215 && p[2] > 205;
        water += p[2] > p[0] + 60;
        ++all;
      }
    out.cloud = static_cast<double>(cloud) / static_cast<double>(all);
    out.water = static_cast<double>(water) / static_cast<double>(all);
    return out;
  }

  std::unique_ptr<sdl::GameWindow> window_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(RenderSky, TheCloudSeaShowsPuffsOverWaterAndDrifts) {
  if (testsupport::RanUnderXvfb()) return;
  const SeaPixels early = Look(true, 2);
  EXPECT_GT(early.cloud, 0.04) << "puffs of cloud";
  EXPECT_LT(early.cloud, 0.7) << "puffs, not an overcast";
  EXPECT_GT(early.water, 0.15) << "water between the puffs";
  TearDown();
  // Three seconds on, the puffs have moved: the picture differs over the sea.
  const SeaPixels later = Look(true, 180);
  ASSERT_EQ(early.rgba.size(), later.rgba.size());
  long moved = 0;
  for (size_t i = early.rgba.size() / 2; i < early.rgba.size(); ++i) moved += early.rgba[i] != later.rgba[i];
  EXPECT_GT(moved, 1000);
}

TEST_F(RenderSky, WithoutTheSeaTheVoidIsThePlainSky) {
  if (testsupport::RanUnderXvfb()) return;
  const SeaPixels plain = Look(false, 2);
  EXPECT_LT(plain.cloud, 0.001);
}

} // namespace

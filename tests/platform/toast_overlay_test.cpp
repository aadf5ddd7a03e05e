#include "platform/sdl/ToastOverlay.h"

#include <gtest/gtest.h>

using sdl::ToastOverlay;

TEST(ToastOverlay, ShowsTwoSecondsThenFadesAndQueuesBeyondThree) {
  ToastOverlay overlay;
  for (const char* m : {"a", "b", "c", "d"}) ShowToastOverlay(m);
  overlay.Update(10.0);
  ASSERT_EQ(overlay.toasts().size(), 4u);
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[0], 11.9), 1.0f);
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[3], 10.0), 0.0f) << "a fourth waits its turn";
  const float fading = ToastOverlay::AlphaAt(overlay.toasts()[0], 12.2);
  EXPECT_GT(fading, 0.0f);
  EXPECT_LT(fading, 1.0f);
  overlay.Update(12.5);
  ASSERT_EQ(overlay.toasts().size(), 1u);
  EXPECT_EQ(overlay.toasts()[0].text, "d");
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[0], 12.5), 1.0f);
  overlay.Update(20.0);
  EXPECT_TRUE(overlay.empty());
}

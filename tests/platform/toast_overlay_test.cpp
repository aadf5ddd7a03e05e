/*
 * Drives a toast queue with clock values passed in by hand, so showing, fading and queueing need
 * no waiting, and checks how far a toast rises over buttons.
 */
#include "platform/sdl/ToastOverlay.h"

#include <gtest/gtest.h>

#include <vector>

using sdl::ToastOverlay;

TEST(ToastOverlay, ShowsTwoSecondsThenFadesAndQueuesBeyondThree) {
  ToastOverlay overlay;
  for (const char* m : {"a", "b", "c", "d"}) overlay.Push(m);
  overlay.Update(10.0);
  ASSERT_EQ(overlay.toasts().size(), 4u);
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[0], 11.9), 1.0f);
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[3], 10.0), 0.0f) << "a fourth waits its turn";
  const float fading = ToastOverlay::AlphaAt(overlay.toasts()[0], 12.2);
  EXPECT_GT(fading, 0.0f);
  EXPECT_LT(fading, 1.0f);
  // The first three began at 10.0 and are gone by 12.5; the same update brings up the fourth,
  // already at full strength.
  overlay.Update(12.5);
  ASSERT_EQ(overlay.toasts().size(), 1u);
  EXPECT_EQ(overlay.toasts()[0].text, "d");
  EXPECT_FLOAT_EQ(ToastOverlay::AlphaAt(overlay.toasts()[0], 12.5), 1.0f);
  overlay.Update(20.0);
  EXPECT_TRUE(overlay.empty());
}

TEST(ToastOverlay, RisesAboveEveryButtonInItsWay) {
  using Box = ToastOverlay::Box;
  // A 200 x 40 toast centred on x = 500, asked for at y = 50, kept 10 px from buttons.
  struct Case {
    const char* what;
    std::vector<Box> buttons;
    float bottom;
  } cases[] = {
      {"nothing in the way", {}, 50},
      {"a button to the side", {{700, 40, 800, 110}}, 50},
      {"a button under it", {{420, 30, 580, 100}}, 110},
      {"just clear below", {{420, 0, 580, 39}}, 50},
      {"within the gap below", {{420, 0, 580, 45}}, 55},
      {"two stacked buttons", {{300, 30, 700, 100}, {450, 110, 550, 160}}, 170},
      {"stacked, listed top first", {{450, 110, 550, 160}, {300, 30, 700, 100}}, 170},
  };
  // The toast spans x 400 to 600. In the stacked cases it rises to 100 + 10 = 110, which meets the
  // second button, and so again to 160 + 10 = 170, whichever button is listed first.
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ToastOverlay::ClearOf(50, 500, 200, 40, c.buttons, 10), c.bottom) << c.what;
}

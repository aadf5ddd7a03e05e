// The screen stays awake while a match runs and may sleep everywhere else: what the
// device is told through the lobby, the shop, a match, its end and the next match.
#include "MatchFixture.h"

namespace {

class ScreenAwakeTest : public MatchFixture {};

TEST_F(ScreenAwakeTest, AwakeFromTheEndOfTheCountdownToTheEndScreen) {
  engine->store().SetString("guide", "guided");
  Boot();
  RunSeconds(1.0f);
  EXPECT_FALSE(device().screenAwake) << "lobby";
  Click("BtnShop");
  RunSeconds(0.5f);
  EXPECT_FALSE(device().screenAwake) << "shop";
  Click("CloseButton");
  RunSeconds(0.5f);

  Click("BtnStart");
  RunSeconds(0.5f);
  EXPECT_FALSE(device().screenAwake) << "countdown";
  RunSeconds(0.7f);
  ASSERT_TRUE(controller()->isPLay);
  EXPECT_TRUE(device().screenAwake) << "match";
  manager().KillAllEnemy();
  Step(2);
  ASSERT_TRUE(controller()->isWin);
  EXPECT_FALSE(device().screenAwake) << "end screen after a win";

  Click("BtnReplay");
  RunSeconds(1.2f);
  ASSERT_TRUE(controller()->isPLay);
  EXPECT_TRUE(device().screenAwake) << "the next match";
  controller()->GameOver();
  Step();
  EXPECT_FALSE(device().screenAwake) << "end screen after a loss";
  // Told on each change only, not every frame.
  EXPECT_EQ(device().screenAwakeChanges, 4);
}

} // namespace

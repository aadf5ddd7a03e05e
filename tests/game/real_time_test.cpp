// Game time keeps up with real time when the display is slow: Engine::Advance, the
// runners' frame call, given a display frame's real seconds.
#include "MatchFixture.h"

#include "platform/physics.h"

#include <cmath>

namespace {

class RealTimeTest : public MatchFixture {
protected:
  // Display frames of `displaySeconds` for `seconds` of real time.
  void Display(float displaySeconds, float seconds) {
    const long frames = std::lround(seconds / displaySeconds);
    for (long i = 0; i < frames; ++i) engine->Advance(displaySeconds);
  }
  float GaugeFill() const {
    const GameObject* button = hud().btn_activeSkill;
    return button->GetChild(0)->GetComponent<Image>()->fillAmount;
  }
};

// A phone that draws five frames a second still charges the skill in ten seconds.
TEST_F(RealTimeTest, SkillGaugeFillsInTenRealSecondsAtFiveFramesASecond) {
  StartMatch();
  SceneController& c = *controller();
  // Held in place: running forward for ten seconds would carry the player off the platform.
  c.Player->GetComponent<Rigidbody>()->SetKinematic(true);
  const double start = engine->time().time();
  Display(0.2f, 9.6f);
  EXPECT_LT(GaugeFill(), 1.0f) << "charged before ten seconds";
  Click("BtnSkill");
  EXPECT_FALSE(playerRecord().activeSkill) << "the skill fired before ten seconds";
  Display(0.2f, 0.6f);
  EXPECT_NEAR(engine->time().time() - start, 10.2 + 1.0 / 60.0, 1e-3) << "game time against real time";
  EXPECT_FLOAT_EQ(GaugeFill(), 1.0f) << "not charged after ten seconds";
  Click("BtnSkill");
  EXPECT_TRUE(playerRecord().activeSkill);
}

// Whatever the display's frame time, game time is real time, and no engine frame is
// longer than a 30 Hz one: the rules that run once a frame (bot steering, the arena's
// navigation refresh every 50 frames) see the frames they were written for.
TEST_F(RealTimeTest, GameTimeIsRealTimeInFramesOfAtMostAThirtiethOfASecond) {
  Boot();
  int renders = 0;
  engine->renderHook = [&renders] { ++renders; };
  struct Case {
    float display;  // seconds per display frame
    int framesEach; // engine frames per display frame
  };
  const Case cases[] = {{1.0f / 60.0f, 1}, {1.0f / 30.0f, 1}, {0.05f, 2}, {0.1f, 3}, {0.2f, 6}, {0.3f, 9}};
  for (const Case& k : cases) {
    const double time = engine->time().time();
    const int64_t frames = engine->time().frameCount();
    renders = 0;
    float longest = 0;
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(engine->Advance(k.display), k.framesEach) << k.display;
      longest = std::max(longest, engine->time().unscaledDeltaTime());
    }
    EXPECT_NEAR(engine->time().time() - time, 20.0 * k.display, 1e-4) << k.display;
    EXPECT_EQ(engine->time().frameCount() - frames, 20 * k.framesEach) << k.display;
    EXPECT_LE(longest, Time::kMaxFrameSeconds) << k.display;
    EXPECT_EQ(renders, 20) << "one picture per display frame at " << k.display;
  }
}

// A long stall (a debugger, a swapped-out tab that was not hidden) is not replayed:
// a third of a second is caught up, the rest is dropped.
TEST_F(RealTimeTest, AHitchCatchesUpAThirdOfASecondAndDropsTheRest) {
  Boot();
  for (const float hitch : {0.5f, 3.0f, INFINITY}) {
    const double time = engine->time().time();
    EXPECT_EQ(engine->Advance(hitch), 10) << hitch;
    EXPECT_NEAR(engine->time().time() - time, Time::kMaxCatchUpSeconds, 1e-5) << hitch;
  }
  for (const float bad : {-1.0f, NAN, 0.0f}) {
    const double time = engine->time().time();
    EXPECT_EQ(engine->Advance(bad), 1) << bad;
    EXPECT_EQ(engine->time().time(), time) << bad;
  }
}

} // namespace

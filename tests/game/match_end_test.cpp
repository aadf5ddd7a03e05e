// Faults players met around the start and the end of a match: the skill before its
// cooldown ever ran, a loss turned into a win by the last bot falling, and a back
// press left over from another screen.
#include "CombatFixture.h"

#include "platform/log.h"
#include "promo/RateMeNow.h"

namespace {
class MatchEndTest : public CombatFixture {
protected:
  RateMeNow& rate() const { return *engine->scenes().FindObject("RateMeNow")->GetComponent<RateMeNow>(); }
  // Off the rim: the fall ray finds the kill floor at once and the match is lost.
  void FallOff() {
    Place(controller()->Player, {RimX() + 1.0f, 0.5f, 0});
    ASSERT_TRUE(StepUntil(2.0f, [&] { return controller()->isGameOver; })) << "the player did not fall";
  }
};
} // namespace

TEST_F(MatchEndTest, TheSkillFiresOnlyAfterTenSecondsOfPlay) {
  for (bool guided : {true, false}) {
    SCOPED_TRACE(guided ? "match from the start button" : "match from the guide");
    MakeEngine();
    SceneController::ResetProcessFlagsForTests();
    if (guided) engine->store().SetString("guide", "guided");
    Boot();
    Click("BtnStart");
    if (!guided) Click("BtnCloseGuide");
    SceneController& c = *controller();
    // Held in place: ten seconds of running forward would carry the player off.
    c.Player->GetComponent<Rigidbody>()->SetKinematic(true);
    ASSERT_TRUE(StepUntil(2.0f, [&] { return c.isPLay; }));
    // The very next frame: its click is handled before any gauge update.
    Click("BtnSkill");
    EXPECT_FALSE(playerRecord().activeSkill) << "boosted before the gauge ever ran";
    EXPECT_LT(c.UiButton->GetChild(1)->GetChild(0)->GetChild(0)->GetComponent<Image>()->fillAmount, 0.01f);
    RunSeconds(9.8f);
    Click("BtnSkill");
    EXPECT_FALSE(playerRecord().activeSkill) << "still cooling down";
    RunSeconds(0.3f);
    Click("BtnSkill");
    EXPECT_TRUE(playerRecord().activeSkill) << "ready ten seconds after play started";
  }
}

TEST_F(MatchEndTest, TwoTapsInOneFrameUseTheSkillOnce) {
  StartMatch();
  SceneController& c = *controller();
  c.Player->GetComponent<Rigidbody>()->SetKinematic(true);
  RunSeconds(10.2f);
  const float speed = playerRecord().normalSpeed;
  Button* skill = Named("BtnSkill")->GetComponent<Button>();
  engine->QueueClick(skill);
  engine->QueueClick(skill);
  Step();
  EXPECT_TRUE(playerRecord().activeSkill);
  RunSeconds(1.0f);
  EXPECT_FALSE(playerRecord().activeSkill);
  EXPECT_FLOAT_EQ(playerRecord().normalSpeed, speed) << "the boost wore off";
}

TEST_F(MatchEndTest, ALostMatchStaysLostWhenTheLastBotFallsDuringThePlayersFall) {
  StartMatch();
  HoldPlatform();
  KeepBots(1);
  engine->store().SetInt("key_coin", 4);
  FallOff();
  SceneController& c = *controller();
  GameObject* result = c.UiGameEnd->GetChild(0);
  EXPECT_EQ(TextOf(result->GetChild(1)), "2");
  EXPECT_EQ(engine->store().GetInt("key_coin"), 4);
  ASSERT_TRUE(c.Player->activeSelf()) << "still falling";

  // The last bot lands on the kill floor while the player is still in the air.
  GameObject* bot = Bot(0);
  Place(bot, {RimX() + 3.0f, -8.5f, 0});
  ASSERT_TRUE(StepUntil(1.0f, [&] { return !bot->activeSelf(); })) << "the bot did not reach the kill floor";
  ASSERT_TRUE(c.Player->activeSelf()) << "the bot has to land first for this case";
  RunSeconds(2.0f);

  EXPECT_FALSE(c.isWin);
  EXPECT_TRUE(c.isGameOver);
  EXPECT_EQ(TextOf(result->GetChild(1)), "2") << "the rank of the loss stays";
  EXPECT_EQ(TextOf(result->GetChild(3)), "+0");
  EXPECT_EQ(engine->store().GetInt("key_coin"), 4) << "paid once, as a loss";
  EXPECT_FALSE(c.Player->GetChild(4)->activeSelf()) << "no crown";
  EXPECT_EQ(rate().nTime, 0) << "no win counted";
}

TEST_F(MatchEndTest, TheFirstBackPressOnEachScreenOnlyAsks) {
  struct Case {
    const char* name;
    bool guideSeen;
  };
  for (const Case& k : {Case{"back in the lobby, then the loss screen", true},
                        Case{"back in the lobby, then the guide", false}}) {
    SCOPED_TRACE(k.name);
    MakeEngine();
    SceneController::ResetProcessFlagsForTests();
    if (k.guideSeen) engine->store().SetString("guide", "guided");
    Boot();
    engine->input().PressBack();
    Step();
    ASSERT_EQ(device().toasts.size(), 1u);
    Click("BtnStart"); // within the two seconds of the lobby's question
    if (k.guideSeen) {
      ASSERT_TRUE(StepUntil(2.0f, [&] { return controller()->isPLay; }));
      HoldPlatform();
      FallOff();
    } else {
      ASSERT_TRUE(controller()->guideCanvas->activeSelf());
    }
    engine->input().PressBack();
    Step();
    EXPECT_FALSE(engine->quitRequested()) << "quit without asking";
    EXPECT_EQ(device().toasts, std::vector<std::string>(2, "Press back again to quit"));
    if (engine->quitRequested()) continue;
    engine->input().PressBack();
    Step();
    EXPECT_TRUE(engine->quitRequested()) << "the second press on the same screen quits";
  }
}

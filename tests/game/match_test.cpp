// The road of a match through the real game scene: lobby, guide, countdown,
// playing, won and lost, the back key, the demo loop and the reload.
#include "MatchFixture.h"
#include "combatants/CombatTypes.h"
#include "combatants/PlayerMovement.h"
#include "platform/render.h"

#include "combatants/TargetPoint.h"
#include "platform/log.h"
#include "platform/physics.h"

#include <set>
#include <tuple>

namespace {
// The set merges children at exactly the same coordinates, so its size equals the child count only
// when no two share a position. Twelve bots with two on one spawn point would give 11.
std::set<std::tuple<float, float, float>> PositionsOf(GameObject* parent) {
  std::set<std::tuple<float, float, float>> out;
  for (int i = 0; i < parent->childCount(); ++i) {
    const Vec3 p = parent->GetChild(i)->position();
    out.insert({p.x, p.y, p.z});
  }
  return out;
}
} // namespace

class MatchTest : public MatchFixture {};

TEST_F(MatchTest, LobbyRunsADemoFightOfTwelveBots) {
  Boot();
  SceneController& c = *controller();
  EXPECT_TRUE(c.isDemo);
  EXPECT_FALSE(c.isPLay);
  EXPECT_FALSE(c.Player->activeSelf());
  EXPECT_EQ(pool().listUsed.size(), 12u);
  EXPECT_EQ(manager().enemyParent->childCount(), 12);
  EXPECT_EQ(PositionsOf(manager().enemyParent).size(), 12u) << "each bot on its own spawn point";
  // Twelve bots plus the player make 13, although the player's object is inactive during the demo.
  EXPECT_EQ(TextOf(hud().textAlive ? &hud().textAlive->gameObject() : nullptr), "13");
  EXPECT_FALSE(c.shopController->activeSelf());
  EXPECT_FALSE(c.UiGamePlay->activeSelf());
  EXPECT_FALSE(c.UiGameEnd->activeSelf());
}

TEST_F(MatchTest, FirstStartShowsTheGuideAndClosingItStartsTheMatch) {
  Boot();
  SceneController& c = *controller();
  Click("BtnStart");
  EXPECT_TRUE(c.guideCanvas->activeSelf());
  EXPECT_TRUE(c.CanvasMove->activeSelf());
  EXPECT_FALSE(c.UIStartGame->activeSelf());
  EXPECT_TRUE(c.isDemo) << "the demo keeps fighting behind the guide";
  EXPECT_FLOAT_EQ(c.UiButton->GetChild(1)->GetChild(0)->GetChild(0)->GetComponent<Image>()->fillAmount, 1.0f);
  // The guide counts as seen once it is closed, not when it is shown; until then the store has no
  // value for it.
  EXPECT_FALSE(engine->store().HasKey("guide"));

  Click("BtnCloseGuide");
  EXPECT_EQ(engine->store().GetString("guide"), "guided");
  EXPECT_FALSE(c.guideCanvas->activeSelf());
  EXPECT_FALSE(c.isDemo);
  EXPECT_FALSE(c.isPLay) << "countdown";
  EXPECT_TRUE(c.Player->activeSelf());
  EXPECT_TRUE(SceneController::isReset);
  // The two checks bracket a countdown of about one second: no play after 0.9 s, play by 1.1 s.
  RunSeconds(0.9f);
  EXPECT_FALSE(c.isPLay);
  RunSeconds(0.2f);
  EXPECT_TRUE(c.isPLay);
}

TEST_F(MatchTest, AnyStoredGuideValueSkipsTheGuide) {
  engine->store().SetString("guide", "anything");
  engine->store().SetInt("player_skin", 3);
  Boot();
  SceneController& c = *controller();
  c.NextSkin(); // browsing alone stores nothing
  EXPECT_EQ(engine->store().GetInt("player_skin"), 3);
  Click("BtnStart");
  EXPECT_FALSE(c.guideCanvas->activeSelf());
  EXPECT_FALSE(c.isDemo);
  EXPECT_TRUE(c.Player->activeSelf());
  EXPECT_FALSE(c.Player->GetChild(4)->activeSelf()) << "win decoration hidden at the start";
  EXPECT_EQ(engine->store().GetInt("player_skin"), 4) << "the chosen body is stored at the match start";
  // and worn in this very match, not only from the next one
  auto* movement = c.Player->GetComponent<PlayerMovement>();
  ASSERT_NE(movement, nullptr);
  // Stored index 3 plus one NextSkin makes 4, which is also the index into CatMat, so the mesh
  // must carry that body's material.
  EXPECT_EQ(movement->catMesh->material, manager().CatMat[4]);
  EXPECT_EQ(pool().listUsed.size(), 12u);
  EXPECT_EQ(PositionsOf(manager().enemyParent).size(), 12u);
  EXPECT_EQ(TextOf(hud().KillNumber), "0");
  RunSeconds(1.1f);
  EXPECT_TRUE(c.isPLay);
}

TEST_F(MatchTest, SkillChargesForTenSecondsOfPlay) {
  engine->store().SetString("guide", "guided");
  Boot();
  SceneController& c = *controller();
  Click("BtnStart");
  // Held in place: running forward for 11 s would carry the player off the platform.
  // And out of the bots' reach: a bump in the frame of the press would end the skill
  // at once, as it should, and the test would hang on where the bots happen to run.
  c.Player->GetComponent<Rigidbody>()->SetKinematic(true);
  gameScene()->physics().SetLayerCollision(arena::kLayerCombatant, arena::kLayerCombatant, false);
  c.ActiveSkill(); // countdown: nothing
  EXPECT_FALSE(playerRecord().activeSkill);
  // 1.1 s ends the countdown, so the next 5 s leave the gauge near 5.1 of its ten seconds and the
  // press at that point is refused.
  RunSeconds(1.1f);
  RunSeconds(5.0f);
  c.ActiveSkill();
  EXPECT_FALSE(playerRecord().activeSkill) << "still cooling down";
  RunSeconds(5.1f);
  // About 10.2 s of play have passed by now, yet the wait time equals its maximum: it stops there
  // instead of running on.
  EXPECT_FLOAT_EQ(c.waitTimeSkillActive, c.maxTimeWaitActiveSkill);
  EXPECT_FALSE(c.blockActiveSkill);
  Click("BtnSkill");
  EXPECT_TRUE(playerRecord().activeSkill);
  EXPECT_FLOAT_EQ(playerRecord().normalSpeed, 8.0f);
  EXPECT_LT(c.waitTimeSkillActive, 0.1f);
}

TEST_F(MatchTest, AnEmptyBotContainerWinsAndPaysTheWinBonus) {
  StartMatch();
  SceneController& c = *controller();
  // Set after the match has started, so the later total is easy to follow: 5 stored coins plus the
  // 21 earned by three kills and the win make 26.
  engine->store().SetInt("key_coin", 5);
  playerRecord().countKill = 3;
  manager().KillAllEnemy();
  Step();
  EXPECT_TRUE(c.isWin);
  EXPECT_TRUE(c.Player->GetComponent<Rigidbody>()->isKinematic());
  EXPECT_TRUE(c.Player->GetChild(4)->activeSelf());
  EXPECT_TRUE(c.UiGameEnd->activeSelf());
  EXPECT_FALSE(c.UiGamePlay->activeSelf());
  GameObject* result = c.UiGameEnd->GetChild(0);
  EXPECT_EQ(TextOf(result->GetChild(1)), "1");
  EXPECT_EQ(TextOf(result->GetChild(2)), "3");
  EXPECT_EQ(TextOf(result->GetChild(3)), "+21");
  EXPECT_EQ(engine->store().GetInt("key_coin"), 26);
  EXPECT_TRUE(c.UiButton->GetChild(0)->GetChild(1)->activeSelf()) << "replay button";
  EXPECT_FALSE(c.UiButton->GetChild(0)->GetChild(0)->activeSelf());
  // The container stays empty during these frames, so a win handled again on each of them would
  // push the total past 26.
  Step(10);
  EXPECT_EQ(engine->store().GetInt("key_coin"), 26) << "paid once";
}

TEST_F(MatchTest, GameOverRanksThePlayerBehindTheBotsLeft) {
  StartMatch();
  SceneController& c = *controller();
  while (pool().listUsed.size() > 3) pool().KillEnemy(pool().listUsed.back());
  // Three bots are left at this point and all of them outlived the player, so the rank is 3 + 1 =
  // 4.
  c.GameOver();
  EXPECT_TRUE(c.isGameOver);
  EXPECT_TRUE(c.isPLay) << "the bots keep fighting after a loss";
  EXPECT_EQ(device().vibrations, 1);
  GameObject* result = c.UiGameEnd->GetChild(0);
  EXPECT_EQ(TextOf(result->GetChild(1)), "4");
  EXPECT_EQ(TextOf(result->GetChild(3)), "+0");
  EXPECT_TRUE(engine->store().HasKey("key_coin")) << "the unchanged total is written back";
  EXPECT_EQ(engine->store().GetInt("key_coin"), 0);
  EXPECT_TRUE(c.previewStand()->activeSelf());
  EXPECT_TRUE(c.ChooseSkin->activeSelf());
  Step();
  EXPECT_FALSE(c.isWin) << "three bots are still in the container";
}

TEST_F(MatchTest, PlayAgainReloadsTheSceneAndStartsTheNextMatchAtOnce) {
  StartMatch();
  SceneController* first = controller();
  // The handle turns false once its controller is destroyed, which lets the test ask about the old
  // one after the reload. The raw pointer first must not be used beyond that point.
  Handle<SceneController> old(first);
  first->indexSkinPlayer = 5;
  manager().KillAllEnemy();
  Step();
  ASSERT_TRUE(first->isWin);
  Click("BtnReplay");
  Step();
  SceneController* second = controller();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(old) << "the old scene is gone";
  EXPECT_EQ(engine->scenes().sceneCount(), 2);
  // isReset is static and so outlives the old controller. The chosen skin is an ordinary member
  // that dies with it, which is why it has to come back through the store.
  EXPECT_TRUE(SceneController::isReset);
  EXPECT_EQ(engine->store().GetInt("player_skin"), 5);
  EXPECT_FALSE(second->isDemo) << "no lobby after a replay";
  EXPECT_FALSE(second->isWin);
  EXPECT_TRUE(second->Player->activeSelf());
  EXPECT_EQ(pool().listUsed.size(), 12u);
  EXPECT_EQ(second->indexSkinPlayer, 5);
  RunSeconds(1.1f);
  EXPECT_TRUE(second->isPLay);
}

TEST_F(MatchTest, BackKeyAsksFirstAndQuitsOnTheSecondPress) {
  LogCapture log;
  Boot();
  engine->input().PressBack();
  Step();
  ASSERT_EQ(device().toasts.size(), 1u);
  EXPECT_EQ(device().toasts[0], "Press back again to quit");
  EXPECT_FALSE(engine->quitRequested());
  RunSeconds(2.5f); // the window for the second press has passed
  engine->input().PressBack();
  Step();
  EXPECT_EQ(device().toasts.size(), 2u);
  EXPECT_FALSE(engine->quitRequested());
  // One second stays inside the window opened by the second press, so the third one quits. The
  // first press had already expired.
  RunSeconds(1.0f);
  engine->input().PressBack();
  Step();
  EXPECT_TRUE(engine->quitRequested());
  EXPECT_TRUE(log.Contains("App quit"));
}

TEST_F(MatchTest, BackKeyDoesNothingWhilePlaying) {
  StartMatch();
  engine->input().PressBack();
  Step();
  engine->input().PressBack();
  Step();
  EXPECT_TRUE(device().toasts.empty());
  EXPECT_FALSE(engine->quitRequested());
}

TEST_F(MatchTest, DemoLoopRebuildsTheFightOnlyWithOneBotOrNoneLeft) {
  Boot();
  // The loop checks every 5 s from the first frame; stay clear of the check moments.
  RunSeconds(0.5f);
  while (pool().listUsed.size() > 2) pool().KillEnemy(pool().listUsed.back());
  // The half second offset keeps the checks away from the edges of each run: this one covers 0.5
  // to 5.5 s, the next 5.5 to 10.5 s and the last 10.5 to 15.5 s, with one check in each.
  RunSeconds(5.0f); // a check at 5 s finds two bots
  EXPECT_EQ(pool().listUsed.size(), 2u);
  pool().KillEnemy(pool().listUsed.back());
  RunSeconds(5.0f); // the check at 10 s finds one
  EXPECT_EQ(pool().listUsed.size(), 12u);
  EXPECT_EQ(manager().enemyParent->childCount(), 12);
  EXPECT_TRUE(controller()->isDemo);
  while (!pool().listUsed.empty()) pool().KillEnemy(pool().listUsed.back());
  RunSeconds(5.0f);
  EXPECT_EQ(pool().listUsed.size(), 12u) << "an empty demo fight is rebuilt too";
}

TEST_F(MatchTest, PoolMakesThirtyFiveBotsOnceAndNeverMore) {
  Boot();
  // Idle bots hang under the pool and fighting ones under enemyParent, so a bot lost or made on
  // the side changes the sum of both.
  auto countBots = [this] { return pool().gameObject().childCount() + manager().enemyParent->childCount(); };
  EXPECT_EQ(pool().madeCount(), 35);
  EXPECT_EQ(countBots(), 35);
  EXPECT_EQ(pool().listEnemy.size() + pool().listUsed.size(), 35u);
  // The first fight and three rebuilt ones take 48 bots, more than the 35 made, so the rounds can
  // succeed only if fallen bots are used again.
  for (int round = 0; round < 3; ++round) {
    while (!pool().listUsed.empty()) pool().KillEnemy(pool().listUsed.back());
    RunSeconds(5.0f);
  }
  engine->store().SetString("guide", "guided");
  Click("BtnStart");
  EXPECT_EQ(pool().madeCount(), 35);
  EXPECT_EQ(countBots(), 35);
  EXPECT_EQ(pool().listUsed.size(), 12u);
  // A waiting bot must be switched off and parented to the pool; one left under enemyParent would
  // keep the container from being empty, which is what wins a match.
  for (GameObject* bot : pool().listEnemy) {
    EXPECT_FALSE(bot->activeSelf());
    EXPECT_EQ(bot->parent(), &pool().gameObject());
  }
}

TEST_F(MatchTest, MuteSwitchesSurviveTheReload) {
  StartMatch();
  SceneController& c = *controller();
  // The same argument mutes here and unmutes at the end of the test, so the call flips the flag
  // instead of copying the argument.
  c.MusicController(false);
  EXPECT_TRUE(SceneController::isMuteMusic);
  EXPECT_EQ(c.btnMusic->GetComponent<Image>()->sprite, c.musiscSprite[1]);
  manager().KillAllEnemy();
  Step();
  Click("BtnReplay");
  Step();
  SceneController& next = *controller();
  EXPECT_TRUE(SceneController::isMuteMusic);
  EXPECT_EQ(next.btnMusic->GetComponent<Image>()->sprite, next.musiscSprite[1]) << "icons follow the flags";
  next.MusicController(false);
  EXPECT_FALSE(SceneController::isMuteMusic);
  EXPECT_EQ(next.btnMusic->GetComponent<Image>()->sprite, next.musiscSprite[0]);
}

TEST_F(MatchTest, CarouselWrapsAndCounts) {
  Boot();
  SceneController& c = *controller();
  Text* counter = c.ChooseSkin->GetChild(2)->GetComponent<Text>();
  EXPECT_EQ(counter->text, "1/8");
  // Stepping back from index 0 wraps to 7 and stepping on from 7 returns to 0. The counter shows
  // the index plus one, hence 8/8.
  c.PreviousSkin();
  EXPECT_EQ(c.indexSkinPlayer, 7);
  EXPECT_EQ(counter->text, "8/8");
  EXPECT_EQ(c.CatPreview->material, manager().CatMat[7]);
  c.NextSkin();
  EXPECT_EQ(c.indexSkinPlayer, 0);
  EXPECT_EQ(counter->text, "1/8");
}

TEST_F(MatchTest, SettingsPanelAlternatesItsTriggers) {
  Boot();
  SceneController& c = *controller();
  auto* panel = c.SettingObj->GetChild(0)->GetComponent<AnimationSwitch>();
  // One method opens and closes the panel: which trigger it fires depends on the state left by the
  // call before.
  c.btnSetting();
  EXPECT_EQ(panel->current(), "active");
  EXPECT_TRUE(c.isSetting);
  c.btnSetting();
  EXPECT_EQ(panel->current(), "disactive");
  EXPECT_FALSE(c.isSetting);
}

TEST_F(MatchTest, StoredSkinPartsDressThePreviewAndThePlayerAlike) {
  // Only Hat is in use, with indexDefault 2; the other two entries carry -1 and must leave their
  // parts hidden.
  engine->store().SetString(
      "skin_stage",
      R"({"listSkinComponent":[{"name":"Hat","listSkin":[0,1,2],"listBought":[2],"isUse":true,"indexDefault":2},)"
      R"({"name":"Sraf","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1},)"
      R"({"name":"Nose","listSkin":[0,1,2],"listBought":[],"isUse":false,"indexDefault":-1}]})");
  Boot();
  SceneController& c = *controller();
  GameObject* previewParts = c.previewStand()->GetChild(0)->GetChild(0);
  GameObject* playerParts = c.Player->GetChild(2)->GetChild(0);
  EXPECT_TRUE(previewParts->GetChild(0)->activeSelf());
  EXPECT_TRUE(playerParts->GetChild(0)->activeSelf());
  // First index the part, second its material: entry 0 is Hat and 2 is its indexDefault. Comparing
  // both renderers with this one value also proves that preview and player agree.
  const auto& hat = c.initSkinComponent->listMat[0][2];
  EXPECT_EQ(previewParts->GetChild(0)->GetComponent<MeshRenderer>()->material, hat);
  EXPECT_EQ(playerParts->GetChild(0)->GetComponent<MeshRenderer>()->material, hat);
  EXPECT_FALSE(previewParts->GetChild(1)->activeSelf());
  EXPECT_FALSE(playerParts->GetChild(2)->activeSelf());
}

TEST_F(MatchTest, OutOfRangeStoredBodySkinFallsBackToTheFirst) {
  // The carousel counts eight bodies, so valid indexes run from 0 to 7 and 99 names none of them.
  engine->store().SetInt("player_skin", 99);
  Boot();
  EXPECT_EQ(controller()->indexSkinPlayer, 0);
  EXPECT_EQ(controller()->CatPreview->material, manager().CatMat[0]);
}

TEST_F(MatchTest, ShopSwapsTheLobbyViewAndBack) {
  Boot();
  SceneController& c = *controller();
  // Changed in the store after Boot, so the 42 at the end can show only if the label is refreshed
  // on the way through the shop.
  engine->store().SetInt("key_coin", 42);
  Click("BtnShop");
  EXPECT_TRUE(c.shopController->activeSelf());
  EXPECT_FALSE(c.gameCanvas->activeSelf());
  EXPECT_FALSE(c.cameraObj->activeSelf());
  EXPECT_TRUE(engine->store().HasKey("skin_stage")) << "the shop writes the default record on first opening";
  c.ShowDialogMoreCoin();
  EXPECT_TRUE(c.dialogMoreCoin->activeInHierarchy()) << "the reward dialog sits on the shop screen";
  c.CancelReward();
  c.CloseShop();
  EXPECT_FALSE(c.shopController->activeSelf());
  EXPECT_TRUE(c.gameCanvas->activeSelf());
  EXPECT_TRUE(c.cameraObj->activeSelf());
  EXPECT_EQ(hud().textCoinEnd->text, "42");
}

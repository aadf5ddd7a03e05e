// Bumps, knockback, deaths and kill credit, steering and strategy draws, on the real
// game scene with real physics and navigation.
#include "CombatFixture.h"

#include "app/MatchRunner.h"
#include "combatants/TargetPoint.h"
#include "platform/log.h"

#include <cmath>
#include <map>

namespace {
// Gives the shorter way round, from 0 to 180 degrees: 350 against 10 differs by 340, which becomes
// 20. Yaws need this because -90 and 270 are the same heading.
float AngleGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::min(d, 360.0f - d);
}
} // namespace

class CombatTest : public CombatFixture {};

TEST_F(CombatTest, KnockbackSpeedOfABotFollowsItsHitter) {
  StartMatch();
  EnemyMovement& victim = Brain(Bot(0));
  GameObject* hitter = Bot(1);
  auto* hitterRecord = hitter->GetComponent<Infomation>();
  auto* body = Bot(0)->GetComponent<Rigidbody>();
  struct Case {
    const char* name;
    bool remembered;
    float powerAtBump;
    bool skillNow;
    float m;
  };
  // The push depends on the power stored at the bump and on whether the hitter's skill is still on
  // now. Power 10 gives 10 while the skill lasts and 7 once it has ended; power 5, or no
  // remembered hitter, gives 2.
  const Case cases[] = {{"hitter without skill", true, 5, false, 2},
                        {"hitter's skill still on", true, 10, true, 10},
                        {"hitter's skill ended since", true, 10, false, 7},
                        {"hitter forgotten", false, 0, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // State and timer are set again for each case, because every call adds to the reeling time and
    // would in the end return the bot to NORMAL.
    victim.enemyState = EnemyState::HITTED;
    victim.hittedTime = 0;
    victim.hitDirection = {1, 0, 0};
    victim.lastHitObject = c.remembered ? hitter : nullptr;
    victim.lastHitPower = c.powerAtBump;
    hitterRecord->activeSkill = c.skillNow;
    // Starts with some speed on each axis, so the exact values below show that the old velocity is
    // replaced and not added to.
    body->SetVelocity({0.5f, -3.0f, 0.5f});
    victim.ChangeVelocityByHitted();
    const Vec3 v = body->velocity();
    EXPECT_FLOAT_EQ(v.x, -c.m) << "pushed away from the hitter";
    EXPECT_FLOAT_EQ(v.y, 0.0f) << "no fall while reeling";
    EXPECT_FLOAT_EQ(v.z, 0.0f);
  }
}

TEST_F(CombatTest, KnockbackOfThePlayerApproachesThePushByHalves) {
  StartMatch();
  PlayerMovement& player = Player();
  auto* body = controller()->Player->GetComponent<Rigidbody>();
  // Each call covers half of what is left to the full push. For m = 7 the speed goes from 0 to 3.5
  // and then 5.25, against the hit direction.
  for (const auto& [power, m] : {std::pair{5.0f, 2.0f}, std::pair{10.0f, 7.0f}}) {
    SCOPED_TRACE(power);
    player.playerState = PlayerState::HITTED;
    player.hittedTime = 0;
    player.hitDirection = {0, 0, 1};
    player.enemyPower = power;
    body->SetVelocity({0, -1, 0});
    player.OnHittedTime();
    EXPECT_FLOAT_EQ(body->velocity().z, -m / 2);
    player.OnHittedTime();
    EXPECT_FLOAT_EQ(body->velocity().z, -m * 3 / 4);
    EXPECT_FLOAT_EQ(body->velocity().y, -1.0f) << "the fall is left alone";
  }
}

TEST_F(CombatTest, ABotReelsForTimeDownThenPlansAgain) {
  StartMatch();
  EnemyMovement& bot = Brain(Bot(0));
  bot.enemyState = EnemyState::HITTED;
  bot.hittedTime = 0;
  // The state is set by hand here, not by a bump, so the agent has to be switched off by hand too;
  // the end of the reel must switch it on again.
  bot.navAgent->SetEnabled(false);
  // At 60 frames a second 23 calls make 0.383 s. The 24th lands on 0.4 s itself, where rounding
  // decides, so the test makes two more calls, to 0.417 s, before it looks again.
  for (int i = 0; i < 23; ++i) bot.ChangeVelocityByHitted(); // 23 frames < 0.4 s
  EXPECT_EQ(bot.enemyState, EnemyState::HITTED);
  EXPECT_FALSE(bot.navAgent->isActiveAndEnabled());
  bot.ChangeVelocityByHitted();
  bot.ChangeVelocityByHitted();
  EXPECT_EQ(bot.enemyState, EnemyState::NORMAL);
  EXPECT_TRUE(bot.navAgent->isActiveAndEnabled());
}

TEST_F(CombatTest, RoamingChanceFallsAsTheFieldThinsOut) {
  StartMatch();
  ASSERT_EQ(manager().numOfEnemy, 12);
  EnemyMovement& bot = Brain(Bot(0));
  // Percent chance of roaming, indexed by 12 - u. The values fit 30 + 20 x (u - 1) / 11 rounded
  // up: u = 11 gives 48.18, so 49.
  const int expected[12] = {50, 49, 47, 45, 43, 41, 40, 38, 36, 34, 32, 30}; // u = 12 .. 1
  for (int u = 12; u >= 1; --u) {
    KeepBots(static_cast<size_t>(u));
    // The draw is the next number of the engine's source: read it from a copy, then
    // see which strategy that number gave.
    std::map<int, bool> roamed;
    for (int i = 0; i < 1500; ++i) {
      // Drawing from a copy leaves the engine's source where it was. The two numbers agree only
      // while RandomStrategy makes this same Range(0, 100) call as its first draw.
      Random copy = engine->random();
      const int a = copy.Range(0, 100);
      bot.RandomStrategy();
      roamed[a] = bot.strategy == Strategy::STRATEGY_POINT;
    }
    const int p = expected[12 - u];
    // The threshold is pinned only if both p - 1 and p were drawn; without them a slightly wrong
    // chance could pass. With 1500 draws over 100 values, missing one of them is very unlikely.
    ASSERT_TRUE(roamed.count(p - 1) && roamed.count(p)) << "draws around the threshold, u = " << u;
    for (const auto& [a, roam] : roamed) EXPECT_EQ(roam, a < p) << "u = " << u << ", a = " << a;
  }
}

TEST_F(CombatTest, TheLastBotChasesThePlayer) {
  StartMatch();
  KeepBots(3);
  EnemyMovement& bot = Brain(Bot(0));
  bot.StartStrategyObj();
  EXPECT_EQ(bot.strategy, Strategy::STRATEGY_OBJ);
  EXPECT_NE(bot.objTarget, controller()->Player) << "another bot while others are in play";
  EXPECT_NE(bot.objTarget, Bot(0));
  KeepBots(1);
  bot.StartStrategyObj();
  EXPECT_EQ(bot.objTarget, controller()->Player);
}

TEST_F(CombatTest, DragsTurnThePlayerAgainstTheCameraYaw) {
  StartMatch();
  PlayerMovement& player = Player();
  const float cameraYaw = maths::YawOf(controller()->cameraObj->rotation());
  const Vec2 start{480, 270};
  struct Case {
    Vec2 drag;
    float turn;
  };
  // Drags are measured with y up: up keeps the camera's heading, right adds 90, down 180 and left
  // takes 90 off. AngleGap absorbs full turns in the sum.
  for (const Case& c : {Case{{120, 0}, 90}, Case{{0, -120}, 180}, Case{{0, 120}, 0}, Case{{-120, 0}, -90}}) {
    player.On_Drag({start + c.drag, start});
    EXPECT_LT(AngleGap(maths::YawOf(controller()->Player->rotation()), cameraYaw + c.turn), 0.01f)
        << "drag (" << c.drag.x << ", " << c.drag.y << ")";
  }
}

TEST_F(CombatTest, ABotBumpedOffTheEdgeByThePlayerCreditsThePlayer) {
  StartMatch();
  HoldPlatform();
  // With a single bot left, its fall also wins the match, which is what the wait below looks for.
  KeepBots(1);
  GameObject* bot = Bot(0);
  GameObject* player = controller()->Player;
  const float rim = RimX();
  Place(bot, {rim - 0.3f, 0.5f, 0});
  Place(player, {rim - 1.35f, 0.5f, 0}, 90); // running outward, into the bot
  bool turned = false;
  const bool won = StepUntil(6.0f, [&] {
    // Turns the player round once, right after the bump, so that it does not run on over the rim
    // behind the bot.
    if (!turned && Player().playerState == PlayerState::HITTED) {
      EXPECT_EQ(Brain(bot).lastHitObject, player) << "each side remembers the other";
      player->SetRotation(maths::Yaw(-90)); // back toward the middle
      turned = true;
    }
    return controller()->isWin;
  });
  ASSERT_TRUE(turned) << "the player never reached the bot";
  ASSERT_TRUE(won) << "the bot did not fall";
  EXPECT_FALSE(bot->activeSelf());
  // A dead bot is not destroyed: it is switched off, hung under the pool and put at the end of the
  // pool's list.
  EXPECT_EQ(bot->parent(), &pool().gameObject());
  EXPECT_EQ(pool().listEnemy.back(), bot);
  EXPECT_EQ(playerRecord().countKill, 1);
  EXPECT_FLOAT_EQ(playerRecord().size, 0.5f);
  EXPECT_EQ(TextOf(hud().KillNumber), "1");
  EXPECT_EQ(TextOf(controller()->UiGameEnd->GetChild(0)->GetChild(3)), "+17");
  EXPECT_EQ(engine->store().GetInt("key_coin"), 17) << "2 per kill and 15 for the win";
}

TEST_F(CombatTest, ABotThatFallsUntouchedCreditsNoOne) {
  LogCapture log;
  StartMatch();
  HoldPlatform();
  // Two bots, so that one can fall without the match being won.
  KeepBots(2);
  // Held in place, the player can neither bump the bot nor fall and end the match.
  controller()->Player->GetComponent<Rigidbody>()->SetKinematic(true);
  GameObject* bot = Bot(1);
  const std::string line = Brain(bot).test + " Enemy kill Itself";
  Place(bot, {RimX() + 0.7f, 0.5f, 0});
  ASSERT_TRUE(StepUntil(4.0f, [&] { return !bot->activeSelf(); })) << "the bot did not reach the kill floor";
  EXPECT_EQ(log.Count(line), 1) << "said once, not on every frame of the fall";
  EXPECT_EQ(pool().listUsed.size(), 1u);
  EXPECT_EQ(bot->parent(), &pool().gameObject());
  EXPECT_EQ(playerRecord().countKill, 0);
  EXPECT_FLOAT_EQ(playerRecord().size, 0.25f);
  EXPECT_FLOAT_EQ(Bot(0)->GetComponent<Infomation>()->size, 0.25f);
  EXPECT_TRUE(hud().textAlive->gameObject().activeInHierarchy());
  EXPECT_EQ(hud().textAlive->text, "2") << "the player and the one bot left; no kill needed to refresh it";
}

TEST_F(CombatTest, ThePlayerFallingEndsTheMatchBehindTheBotsLeft) {
  StartMatch();
  HoldPlatform();
  KeepBots(7);
  Place(controller()->Player, {RimX() + 1.0f, 0.5f, 0});
  size_t left = 0;
  ASSERT_TRUE(StepUntil(3.0f, [&] {
    // Counted again on every step, since bots may fall while the player is falling. The last value
    // belongs to the step that ended the match, and the place shown is that count plus one: 7 left
    // means place 8.
    left = pool().listUsed.size();
    return controller()->isGameOver;
  }));
  EXPECT_TRUE(playerRecord().isDead);
  EXPECT_FALSE(controller()->isWin);
  EXPECT_EQ(TextOf(controller()->UiGameEnd->GetChild(0)->GetChild(1)), std::to_string(left + 1));
  EXPECT_EQ(engine->store().GetInt("key_coin"), 0);
}

// The phone buzzes for what the player feels: briefly when its cat bumps a bot (not
// for bumps between bots), long when it falls and the match is lost.
TEST_F(CombatTest, ABumpThePlayerIsInBuzzesBrieflyAndTheLossLong) {
  StartMatch();
  HoldPlatform();
  KeepBots(3);
  GameObject* player = controller()->Player;
  const float rim = RimX();
  // Two bots running into each other across the middle, far from the player.
  Place(Bot(1), {-1.0f, 0.5f, 3.0f}, 90);
  Place(Bot(2), {1.0f, 0.5f, 3.0f}, -90);
  // Without their routines the two bots choose no new plan and keep to the head-on course set
  // below.
  Brain(Bot(1)).StopAllRoutines();
  Brain(Bot(2)).StopAllRoutines();
  Bot(1)->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
  Bot(2)->GetComponent<Rigidbody>()->SetVelocity({-4, 0, 0});
  Place(Bot(0), {rim - 2.0f, 0.5f, -3.0f});
  Place(player, {rim - 3.5f, 0.5f, -3.0f}, 90); // running into the bot
  ASSERT_TRUE(StepUntil(3.0f, [&] { return Player().playerState == PlayerState::HITTED; }))
      << "the player never reached the bot";
  // The buzz count below proves something only if the bots really did bump each other, so this is
  // checked first.
  EXPECT_EQ(Brain(Bot(1)).lastHitObject, Bot(2)) << "the bots bumped each other";
  EXPECT_EQ(device().vibrations, 1) << "one bump of the player, one buzz; none for the bots' bump";
  EXPECT_EQ(device().lastVibrationMs, Device::kHitVibrationMs);

  // Off the edge: the loss.
  Place(player, {rim + 1.0f, 0.5f, 0});
  ASSERT_TRUE(StepUntil(3.0f, [&] { return controller()->isGameOver; }));
  EXPECT_EQ(device().lastVibrationMs, Device::kLossVibrationMs);
  EXPECT_GT(Device::kLossVibrationMs, 3 * Device::kHitVibrationMs);
}

TEST_F(CombatTest, AChasingBotFollowsACompletePathToItsTarget) {
  StartMatch();
  HoldPlatform();
  KeepBots(1);
  GameObject* player = controller()->Player;
  Place(player, {0, 0.5f, 0});
  // A fixed player gives the path a fixed end to be compared with.
  player->GetComponent<Rigidbody>()->SetKinematic(true);
  EnemyMovement& bot = Brain(Bot(0));
  bot.StopAllRoutines(); // no redraw midway
  bot.StartStrategyObj();
  ASSERT_EQ(bot.objTarget, player);
  const float start = maths::Distance(Bot(0)->position(), player->position());
  bool complete = false;
  const bool reached = StepUntil(8.0f, [&] {
    if (bot.path.status == NavPathStatus::Complete && bot.path.cornerCount >= 2) {
      // The last corner is where the path ends. It is compared in x and z alone, so a difference
      // in height does not count, and once one path has matched, the flag stays set.
      const Vec3 end = bot.path.corner(bot.path.cornerCount - 1);
      complete =
          complete || glm::length(Vec2(end.x - player->position().x, end.z - player->position().z)) < 0.5f;
    }
    return bot.lastHitObject == player;
  });
  EXPECT_TRUE(complete) << "a complete path ending at the player";
  EXPECT_TRUE(reached) << "bumped into the player, starting " << start << " away";
}

TEST_F(CombatTest, AnAutopilotMatchEndsInBoundedTime) {
  for (int i = 0; i < 3; ++i) {
    // Each match gets its own seed from its index. The limit below is in game seconds, so a slow
    // machine does not fail it.
    const MatchResult r = PlayMatch(i, MatchSeed(7, i), MatchSettings{});
    EXPECT_TRUE(r.result == "win" || r.result == "loss") << "match " << i << ": " << r.result;
    EXPECT_LT(r.gameSeconds, 150.0) << "match " << i;
    if (r.result == "win") {
      EXPECT_EQ(r.rank, 1);
    }
  }
}

// The bot pool and the target points on their own.
#include "combatants/ConfigEnemy.h"
#include "combatants/EnemyPool.h"
#include "combatants/TargetPoint.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
// The template the pool makes its bots from: only the parts these tests need, with the Rigidbody
// showing through its kinematic flag whether a bot is lent.
std::unique_ptr<GameObject> MakeTestBot() {
  auto bot = std::make_unique<GameObject>("Bot");
  bot->AddComponent<SphereCollider>();
  bot->AddComponent<Rigidbody>();
  return bot;
}

// Loading the scene runs the registered lambda inside the constructor, which fills the pointers
// below. The objects belong to the engine's scene, so the pointers last as long as this struct.
struct PoolScene {
  Engine engine;
  EnemyPool* pool = nullptr;
  TargetPoint* points = nullptr;
  GameObject* container = nullptr;

  // One map with `spawnPoints` spawn markers and 2 roaming markers.
  explicit PoolScene(int spawnPoints = 14) {
    engine.scenes().Register(0, "pool", [this, spawnPoints](Scene& scene) {
      GameObject* root = scene.CreateRoot("Root");
      pool = root->CreateChild("Pool")->AddComponent<EnemyPool>();
      pool->enemyTemplate = MakeTestBot;
      container = root->CreateChild("Container");
      GameObject* spawn = root->CreateChild("TargetObj")->CreateChild("Map0");
      // Each marker's x is its index, so the x of a drawn point tells which marker it came from.
      for (int i = 0; i < spawnPoints; ++i)
        spawn->CreateChild("P")->SetLocalPosition(Vec3(static_cast<float>(i), 0.5f, 0.0f));
      GameObject* roam = root->CreateChild("GotargetObj")->CreateChild("Map0");
      roam->CreateChild("R0")->SetLocalPosition(Vec3(0, 0, 5));
      roam->CreateChild("R1")->SetLocalPosition(Vec3(0, 0, 6));
      points = root->AddComponent<TargetPoint>();
      // The fields take the parents of the map objects, not Map0 itself; the map is then child 0.
      points->TargetObj = spawn->parent();
      points->GotargetObj = roam->parent();
    });
    engine.scenes().LoadSceneNow(0);
    // Comes after the load, once the markers exist and both fields are set.
    points->SetDefaultTargetAndGoTarget();
  }
};
} // namespace

TEST(EnemyPoolTest, LendsInPoolOrderAndTakesBackToTheEnd) {
  PoolScene s;
  EnemyPool& pool = *s.pool;
  ASSERT_EQ(pool.listEnemy.size(), 35u);
  // A copy, because lending and taking back change listEnemy itself.
  const std::vector<GameObject*> order = pool.listEnemy;
  for (GameObject* bot : order) {
    EXPECT_FALSE(bot->activeSelf());
    EXPECT_TRUE(bot->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_EQ(bot->localPosition(), pool.originPos);
  }
  std::vector<GameObject*> lent;
  for (int i = 0; i < 12; ++i) lent.push_back(pool.getEnemy());
  EXPECT_TRUE(std::equal(lent.begin(), lent.end(), order.begin()));
  EXPECT_TRUE(lent[0]->activeSelf());
  EXPECT_FALSE(lent[0]->GetComponent<Rigidbody>()->isKinematic());
  // Moves the bot out of the pool's own object, so the parent check below shows that KillEnemy
  // puts it back.
  lent[0]->SetParent(s.container);
  pool.KillEnemy(lent[0]);
  EXPECT_EQ(pool.listEnemy.back(), lent[0]);
  EXPECT_EQ(lent[0]->parent(), &pool.gameObject());
  // 12 lent and 1 returned leaves 11 in use and 35 - 11 = 24 free.
  EXPECT_EQ(pool.listUsed.size(), 11u);
  pool.KillEnemy(lent[0]); // a second take-back of the same bot changes nothing
  EXPECT_EQ(pool.listEnemy.size(), 24u);
  pool.KillAllEnemy();
  EXPECT_TRUE(pool.listUsed.empty());
  EXPECT_EQ(pool.listEnemy.size(), 35u);
  // Counts the objects under the pool as well as the list, so no bot stays behind in the
  // container.
  EXPECT_EQ(pool.gameObject().childCount(), 35);
}

TEST(EnemyPoolTest, AnEmptyPoolLendsNothing) {
  PoolScene s;
  // Lends out all 35, so the next call finds the list empty and must return null without adding to
  // listUsed.
  for (int i = 0; i < 35; ++i) ASSERT_NE(s.pool->getEnemy(), nullptr);
  LogCapture log;
  EXPECT_EQ(s.pool->getEnemy(), nullptr);
  EXPECT_EQ(s.pool->listUsed.size(), 35u);
}

TEST(TargetPointTest, TwelveDrawsGiveTwelveDistinctSpawnPoints) {
  PoolScene s;
  std::set<float> xs;
  // A repeated point would leave the set smaller than 12; with 14 markers, two are still free at
  // the end.
  for (int i = 0; i < 12; ++i) xs.insert(s.points->getRandomTarget().x);
  EXPECT_EQ(xs.size(), 12u);
  EXPECT_EQ(s.points->listPoint.size(), 12u);
}

TEST(TargetPointTest, AMapWithTooFewPointsStillReturnsAndReusesThem) {
  PoolScene s(3);
  LogCapture log;
  std::set<float> firstRound;
  for (int i = 0; i < 3; ++i) firstRound.insert(s.points->getRandomTarget().x);
  EXPECT_EQ(firstRound.size(), 3u) << "distinct while points are free";
  // All three markers are taken by now, so these five draws must repeat an x of 0, 1 or 2 and log
  // the reuse.
  for (int i = 0; i < 5; ++i) {
    const float x = s.points->getRandomTarget().x;
    EXPECT_TRUE(x >= 0.0f && x <= 2.0f);
  }
  bool warned = false;
  for (const auto& line : log.Lines()) warned = warned || line.find("reusing") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(TargetPointTest, RoamingPointsAreReadWhereTheMarkersAreNow) {
  PoolScene s;
  // The markers move after the target points were set up, so positions remembered from then would
  // give 5 or 6. Both go to 9 because the draw may pick either.
  s.points->GotargetObj->GetChild(0)->GetChild(0)->SetLocalPosition(Vec3(0, 0, 9));
  s.points->GotargetObj->GetChild(0)->GetChild(1)->SetLocalPosition(Vec3(0, 0, 9));
  EXPECT_FLOAT_EQ(s.points->getRandomGotarget().z, 9.0f);
}

TEST(ConfigEnemyTest, DefaultRangeAlwaysGivesTwelve) {
  ConfigEnemy config;
  EXPECT_EQ(config.min_enemy, 12);
  EXPECT_EQ(config.max_e, 13);
  Random random(3);
  // The upper bound is left out, so 12 to 13 can only give 12.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random.Range(config.min_enemy, config.max_e), 12);
  config.SetMinMaxEenemy(12, 12);
  // Equal bounds leave an empty range, and the draw then gives the lower bound.
  EXPECT_EQ(random.Range(config.min_enemy, config.max_e), 12);
}

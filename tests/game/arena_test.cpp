// The arena: the map draw, the floor size, the shrinking, and the map shapes with
// their points and collision slab.
#include "CombatFixture.h"
#include "combatants/CombatTypes.h"

#include <cmath>

class ArenaTest : public CombatFixture {};

TEST_F(ArenaTest, MapDrawRedrawsUnlessTheFirstDrawRepeatsTheLastMap) {
  Boot();
  GroundController& g = Ground();
  const int maps = static_cast<int>(g.Map.size());
  ASSERT_EQ(maps, maps::kShapeCount);
  g.lastMap = -1; // as in a freshly created scene
  int stood = 0, redrawn = 0, repeats = 0, previous = -2;
  for (int i = 0; i < 40; ++i) {
    Random copy = engine->random();
    const int last = g.lastMap;
    const int first = copy.Range(0, maps);
    const int expected = first == last ? first : copy.Range(0, maps);
    if (i == 0) {
      ASSERT_NE(first, last) << "the first choice always redraws";
    }
    (first == last ? stood : redrawn)++;
    const int bots = i % 2 ? 12 : 15;
    g.GetRandomMap(bots);
    ASSERT_EQ(controller()->indexMap, expected) << "call " << i;
    EXPECT_EQ(g.lastMap, first == last ? last : expected) << "a standing draw keeps lastMap";
    repeats += expected == previous;
    previous = expected;
    for (int m = 0; m < maps; ++m) EXPECT_EQ(g.MapGround->GetChild(m)->activeSelf(), m == expected);
    EXPECT_EQ(g.MapPlay, g.Map[static_cast<size_t>(expected)]);

    // The floor's size: [8, 9] up to 14 bots, [9, 10] from 15; the markers alike.
    const float s = g.MapPlay->GetChild(0)->localScale().x;
    EXPECT_GE(s, bots <= 14 ? 8.0f : 9.0f);
    EXPECT_LE(s, bots <= 14 ? 9.0f : 10.0f);
    EXPECT_EQ(g.MapPlay->localScale().x, 10.0f);
    EXPECT_EQ(g.finalSize, Vec3(3.0f, g.MapPlay->localScale().y, 3.0f));
    for (int k = 0; k < g.AllPoint->childCount(); ++k)
      EXPECT_EQ(g.AllPoint->GetChild(k)->localScale(), Vec3(s, 1.0f, s));
  }
  EXPECT_GT(stood, 0);
  EXPECT_GT(redrawn, 0);
  EXPECT_GT(repeats, 0) << "the same map may come twice in a row";
}

TEST_F(ArenaTest, ShrinkingTakes3501StepsAndEndsAtExactlyThree) {
  Boot();
  GroundController& g = Ground();
  g.GetRandomMap(12);
  g.ActiveScale();
  GameObject* groups = g.AllPoint->GetChild(1);
  for (int i = 0; i < groups->childCount(); ++i)
    EXPECT_EQ(groups->GetChild(i)->activeSelf(), i == controller()->indexMap);
  const float y = g.MapPlay->localScale().y;
  int steps = 0;
  while (g.needScale && steps < 10000) {
    g.OnPhysicsStep();
    ++steps;
  }
  EXPECT_EQ(steps, 3501);
  EXPECT_EQ(g.MapPlay->localScale(), Vec3(3.0f, y, 3.0f));
  EXPECT_EQ(g.AllPoint->localScale(), Vec3(3.0f, y, 3.0f));
  g.OnPhysicsStep();
  EXPECT_EQ(g.MapPlay->localScale(), Vec3(3.0f, y, 3.0f)) << "stopped";
}

TEST_F(ArenaTest, AWinFreezesThePlatform) {
  StartMatch();
  GroundController& g = Ground();
  const float before = g.MapPlay->localScale().x;
  Step(6);
  const float during = g.MapPlay->localScale().x;
  EXPECT_LT(during, before) << "shrinking while playing";
  manager().KillAllEnemy();
  Step();
  ASSERT_TRUE(controller()->isWin);
  const Vec3 atWin = g.MapPlay->localScale();
  Step(30);
  EXPECT_EQ(g.MapPlay->localScale(), atWin);
  EXPECT_TRUE(g.needScale) << "frozen, not finished";
}

TEST_F(ArenaTest, EveryMapShapeHasItsPointsAndASolidSlab) {
  for (int i = 0; i < maps::kShapeCount; ++i) {
    const MapShape shape = maps::ShapeAt(i);
    SCOPED_TRACE(i);
    const auto spawn = maps::SpawnPoints(shape), roam = maps::RoamPoints(shape);
    EXPECT_GE(spawn.size(), 14u);
    EXPECT_GE(roam.size(), 12u);
    for (const Vec2& p : spawn) EXPECT_TRUE(maps::Contains(shape, p));
    for (const Vec2& p : roam) EXPECT_TRUE(maps::Contains(shape, p));

    // The slab is the outline itself, from the top at 0 down its thickness, and its
    // upward faces cover the outline exactly, each inside it.
    const auto outline = maps::Outline(shape);
    float outlineArea = 0;
    for (size_t k = 0; k < outline.size(); ++k) {
      const Vec2 a = outline[k], b = outline[(k + 1) % outline.size()];
      outlineArea += 0.5f * (a.x * b.y - b.x * a.y);
    }
    const auto slab = maps::FloorSolid(shape);
    ASSERT_NE(slab, nullptr);
    EXPECT_EQ(slab->outline(), outline);
    EXPECT_EQ(slab->top(), 0.0f);
    EXPECT_EQ(slab->bottom(), -maps::kFloorThickness);
    float topArea = 0;
    const auto& top = slab->topTriangles();
    for (size_t t = 0; t + 2 < top.size(); t += 3) {
      const Vec3 a(outline[top[t]].x, 0, outline[top[t]].y),
          b(outline[top[t + 1]].x, 0, outline[top[t + 1]].y),
          c(outline[top[t + 2]].x, 0, outline[top[t + 2]].y);
      const Vec3 n = glm::cross(b - a, c - a);
      EXPECT_GT(n.y, 0) << "top faces face up";
      topArea += 0.5f * n.y;
      const Vec3 m = (a + b + c) / 3.0f;
      EXPECT_TRUE(maps::Contains(shape, {m.x, m.z}));
    }
    EXPECT_NEAR(topArea, outlineArea, outlineArea * 1e-4f);
  }
}

// What the content tags and layers is what the contact rules and the ray masks read:
// the rays the bots cast find the floor and the player, and the tags on what they hit
// are the ones the behaviours compare.
TEST_F(ArenaTest, TheSceneCarriesTheTagsAndLayersTheRulesRead) {
  StartMatch();
  GameObject* player = Named("Player");
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->CompareTag(arena::kTagPlayer));
  EXPECT_EQ(player->layer(), arena::kLayerCombatant);
  ASSERT_FALSE(pool().listUsed.empty());
  for (GameObject* bot : pool().listUsed) {
    EXPECT_TRUE(bot->CompareTag(arena::kTagEnemy)) << bot->name();
    EXPECT_EQ(bot->layer(), arena::kLayerCombatant) << bot->name();
  }

  // Straight down past the player, with the bots' ground mask: the floor, then (the
  // dead slab is a trigger) nothing the mask leaves out.
  RaycastHit hit;
  const Vec3 above = player->position() + Vec3(0.0f, 3.0f, 0.0f);
  ASSERT_TRUE(Physics::Raycast(*gameScene(), above, {0, -1, 0}, hit, Physics::kInfinity, arena::kMaskGround));
  EXPECT_TRUE(hit.object->CompareTag(arena::kTagGround)) << hit.object->name();
  // The bots' forward ray sees combatants as well.
  ASSERT_TRUE(Physics::Raycast(*gameScene(), above, {0, -1, 0}, hit, Physics::kInfinity,
                               arena::kMaskGroundAndCombatants));
  EXPECT_EQ(hit.object, player);

  GameObject* dead = Named("DeadZone");
  GameObject* killFloor = Named("KillFloor");
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(killFloor, nullptr);
  EXPECT_TRUE(dead->CompareTag(arena::kTagDead));
  EXPECT_NE(arena::kMaskGround & (1u << dead->layer()), 0u);
  EXPECT_TRUE(killFloor->CompareTag(arena::kTagKillFloor));
}

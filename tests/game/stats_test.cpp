// The combatant record: fresh values, the growth of a kill, the skill boost.
#include "combatants/EnemyPool.h"
#include "hud/UIManager.h"
#include "match/GameManager.h"
#include "match/Infomation.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

namespace {
// Expected results for one size, at 12 bots and a base speed of 1.8.
struct GrowthCase {
  float size;
  float scale, speed, attack, inertia;
};

// A record under a game manager and a HUD, as in the game scene.
struct RecordScene {
  // Owns the scene; the pointers below reach into it and are filled while it loads.
  Engine engine;
  GameManager* manager = nullptr;
  Infomation* record = nullptr;
  GameObject* combatant = nullptr;

  explicit RecordScene(const char* tag = "Enemy") {
    engine.scenes().Register(0, "records", [this, tag](Scene& scene) {
      GameObject* root = scene.CreateRoot("Root");
      root->AddComponent<UIManager>();
      GameObject* managerObject = root->CreateChild("GameManager");
      manager = managerObject->AddComponent<GameManager>();
      managerObject->CreateChild("Pool")->AddComponent<EnemyPool>();
      combatant = managerObject->CreateChild("Combatant");
      combatant->SetTag(tag);
      GameObject* effects = combatant->CreateChild("Effects");
      // Hidden at the start, so finding it active later shows that a kill set off an effect.
      effects->CreateChild("A")->SetActive(false);
      record = combatant->AddComponent<Infomation>();
      record->funnyEffect = effects;
    });
    engine.scenes().LoadSceneNow(0);
    // Growth depends on the bot count, so the grown values expected after a kill hold for 12.
    manager->numOfEnemy = 12;
    engine.Frame(1 / 60.0f);
  }
};
} // namespace

TEST(InfomationTest, GrowthFollowsTheTotalSizeOverTheBotCount) {
  // With x = size * 12 / bots, the rows fit scale 1 + x, speed 1.8 + x / 2, attack 5 + 7x / 6 and
  // inertia 3 + x / 2. Size 0.5 gives x = 0.5, hence 1.5, 2.05, 5.5833 and 3.25.
  const GrowthCase cases[] = {
      {0.5f, 1.5f, 2.05f, 5.5833f, 3.25f},
      {0.75f, 1.75f, 2.175f, 5.875f, 3.375f},
      {1.0f, 2.0f, 2.3f, 6.1667f, 3.5f},
      {0.25f, 1.25f, 1.925f, 5.2917f, 3.125f},
  };
  for (const GrowthCase& c : cases) {
    const Infomation::Growth g = Infomation::GrowthFor(c.size, 12.0f, 1.8f);
    EXPECT_NEAR(g.scale, c.scale, 1e-3f) << c.size;
    EXPECT_NEAR(g.speed, c.speed, 1e-3f) << c.size;
    EXPECT_NEAR(g.attack, c.attack, 1e-3f) << c.size;
    EXPECT_NEAR(g.inertia, c.inertia, 1e-3f) << c.size;
  }
  // Fewer bots, larger growth per kill: n = 5 at size 0.5.
  const Infomation::Growth g = Infomation::GrowthFor(0.5f, 5.0f, 1.8f);
  // Here x = 0.5 * 12 / 5 = 1.2, so the scale is 1 + 1.2 and the speed 1.8 + 0.6.
  EXPECT_NEAR(g.scale, 2.2f, 1e-4f);
  EXPECT_NEAR(g.speed, 2.4f, 1e-4f);
}

TEST(InfomationTest, ActivationResetsTheMatchValues) {
  RecordScene s;
  Infomation& r = *s.record;
  r.size = 3;
  r.countKill = 4;
  r.atackPower = 9;
  s.combatant->SetLocalScale(Vec3(2.0f));
  // Switched off first so that the next line is a real activation, which is what resets the values
  // spoiled above.
  s.combatant->SetActive(false);
  s.combatant->SetActive(true);
  EXPECT_EQ(s.combatant->localScale(), Vec3(1.0f));
  EXPECT_FLOAT_EQ(r.size, 0.25f);
  EXPECT_EQ(r.countKill, 0);
  EXPECT_FLOAT_EQ(r.normalSpeed, 1.8f);
  EXPECT_FLOAT_EQ(r.atackPower, 5.0f);
  EXPECT_FLOAT_EQ(r.inertiaPower, 3.0f);
  EXPECT_FLOAT_EQ(r.timeDown, 0.4f);
}

TEST(InfomationTest, SkillBoostsForHalfASecondThenRestores) {
  RecordScene s;
  Infomation& r = *s.record;
  r.SkillActive();
  EXPECT_TRUE(r.activeSkill);
  EXPECT_FLOAT_EQ(r.normalSpeed, 8.0f);
  EXPECT_FLOAT_EQ(r.atackPower, 10.0f);
  EXPECT_FLOAT_EQ(r.inertiaPower, 3.0f);
  for (int i = 0; i < 29; ++i) s.engine.Frame(1 / 60.0f);
  EXPECT_TRUE(r.activeSkill) << "29 frames are less than 0.5 s";
  // 29 frames are about 0.483 s and 32 about 0.533 s. Going past frame 30 keeps rounding in the
  // summed 1/60 steps from deciding the result.
  for (int i = 0; i < 3; ++i) s.engine.Frame(1 / 60.0f);
  EXPECT_FALSE(r.activeSkill);
  EXPECT_FLOAT_EQ(r.normalSpeed, 1.8f);
  EXPECT_FLOAT_EQ(r.atackPower, 5.0f);
  EXPECT_FLOAT_EQ(r.inertiaPower, 3.0f);
}

TEST(InfomationTest, AKillDuringTheSkillKeepsTheBoostUntilItEnds) {
  RecordScene s;
  Infomation& r = *s.record;
  r.SkillActive();
  // The test raises the size itself before the call, to match the 0.5 row of the growth test.
  r.size = 0.5f;
  r.UpdateInformation(0.5f);
  EXPECT_EQ(r.countKill, 1);
  EXPECT_FLOAT_EQ(r.normalSpeed, 8.0f);
  EXPECT_FLOAT_EQ(r.atackPower, 10.0f);
  EXPECT_TRUE(r.funnyEffect->GetChild(0)->activeSelf()) << "a celebration plays";
  for (int i = 0; i < 40; ++i) s.engine.Frame(1 / 60.0f);
  EXPECT_FALSE(r.activeSkill);
  // The skill ends on the grown values, not on the 1.8 and 5.0 from before it: growth won during
  // the boost is held back, not lost.
  EXPECT_NEAR(r.normalSpeed, 2.05f, 1e-4f);
  EXPECT_NEAR(r.atackPower, 5.5833f, 1e-3f);
  EXPECT_NEAR(r.inertiaPower, 3.25f, 1e-4f);
  EXPECT_NEAR(s.combatant->localScale().x, 1.5f, 1e-3f) << "the scale tween has finished";
}

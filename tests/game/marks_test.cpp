// What tells the player's cat apart and what shows the action: the floor ring under
// the player, the skill glow, and the size of hit bursts, on the real game scene.
#include "CombatFixture.h"

#include "platform/render.h"

#include <string>
#include <vector>

namespace {

// The children the game reaches by index, by name: none may move.
void ExpectLayout(GameObject* o, const std::vector<std::string>& names) {
  ASSERT_GE(o->childCount(), static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(o->GetChild(static_cast<int>(i))->name(), names[i]) << i;
}

GameObject* Glow(GameObject* combatant) {
  GameObject* holder = combatant->FindInChildren("SkillGlow");
  return holder && holder->childCount() > 0 ? holder->GetChild(0) : nullptr;
}

} // namespace

class MarksTest : public CombatFixture {
protected:
  struct Burst {
    Vec3 at;
    float scale;
  };
  // The hit bursts started in the next `frames` frames (a burst restarts with a new seed).
  std::vector<Burst> BurstsOver(int frames) {
    GameObject* holder = manager().hitEffect;
    std::vector<uint32_t> seeds;
    for (int i = 0; i < holder->childCount(); ++i)
      seeds.push_back(holder->GetChild(i)->GetComponent<ParticleEffect>()->seed());
    std::vector<Burst> out;
    for (int f = 0; f < frames; ++f) {
      Step();
      for (int i = 0; i < holder->childCount(); ++i) {
        GameObject* e = holder->GetChild(i);
        const uint32_t seed = e->GetComponent<ParticleEffect>()->seed();
        if (seed == seeds[static_cast<size_t>(i)]) continue;
        seeds[static_cast<size_t>(i)] = seed;
        out.push_back({e->position(), e->lossyScale().x});
      }
    }
    return out;
  }
};

TEST_F(MarksTest, TheRingUnderThePlayerShowsInMatchesOnlyAndMovesNoChild) {
  Boot();
  GameObject* player = controller()->Player;
  GameObject* ring = player->FindInChildren("PlayerRing");
  ASSERT_NE(ring, nullptr);
  ExpectLayout(player, {"Model", "FunnyEffect", "Skin", "LabelAnchor", "Crown"});
  ExpectLayout(pool().listEnemy.front(), {"Model", "FunnyEffect", "LabelAnchor"});
  EXPECT_FALSE(ring->activeInHierarchy()) << "no ring behind the lobby";
  ASSERT_NE(ring->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_FALSE(ring->GetComponent<MeshRenderer>()->castShadows);

  Click("BtnStart");
  if (controller()->guideCanvas->activeSelf()) Click("BtnCloseGuide");
  RunSeconds(1.5f);
  ASSERT_TRUE(controller()->isPLay);
  EXPECT_TRUE(ring->activeInHierarchy());
  // On the floor under the cat, whatever the cat's size.
  for (float size : {1.0f, 1.6f}) {
    player->SetLocalScale(Vec3(size));
    const Vec3 under = ring->position() - player->position();
    EXPECT_NEAR(under.x, 0.0f, 1e-4f);
    EXPECT_NEAR(under.z, 0.0f, 1e-4f);
    // At the cat's lowest tenth: on the floor it stands on, a little up so that no
    // floor hides it.
    EXPECT_LE(under.y, -0.38f * size);
    EXPECT_GE(under.y, -0.5f * size);
  }
}

TEST_F(MarksTest, ACatGlowsExactlyWhileItsSkillRuns) {
  StartMatch();
  for (GameObject* cat : {controller()->Player, Bot(0)}) {
    SCOPED_TRACE(cat->name());
    GameObject* glow = Glow(cat);
    ASSERT_NE(glow, nullptr);
    auto* record = cat->GetComponent<Infomation>();
    Step();
    EXPECT_FALSE(glow->activeInHierarchy());
    auto* trail = glow->parent()->GetComponent<Trail>();
    ASSERT_NE(trail, nullptr);
    record->SkillActive();
    int glowing = 0;
    bool aura = false, sparks = false;
    for (int f = 0; f < 45; ++f) { // past the skill's half second
      Step();
      EXPECT_EQ(glow->activeInHierarchy(), record->activeSkill) << "frame " << f;
      if (glow->activeInHierarchy()) {
        ++glowing;
        std::vector<ParticleEffect*> effects;
        glow->GetComponentsInChildren(effects);
        for (const ParticleEffect* e : effects) {
          aura = aura || (e->kind == ParticleEffect::Kind::Glow && e->isPlaying());
          sparks = sparks || (e->kind == ParticleEffect::Kind::Speed && e->isPlaying());
        }
        EXPECT_TRUE(trail->emitting) << "frame " << f;
      }
    }
    EXPECT_GT(glowing, 5);
    EXPECT_TRUE(aura) << "an aura";
    EXPECT_TRUE(sparks) << "a trail of sparks";
    EXPECT_FALSE(trail->emitting);
    EXPECT_FALSE(record->activeSkill);
    EXPECT_FALSE(glow->activeInHierarchy());
  }
}

TEST_F(MarksTest, AHitThePlayerIsInBurstsBiggerThanABotOnBotHit) {
  StartMatch();
  KeepBots(3);
  HoldPlatform();
  GameObject* player = controller()->Player;
  // The player and bot 0 start just touching; bots 1 and 2 too, far away.
  Place(player, {-3.0f, 0.5f, 0.0f}, 90);
  Place(Bot(0), {-2.1f, 0.5f, 0.0f});
  Place(Bot(1), {2.5f, 0.5f, 3.0f});
  Place(Bot(2), {3.4f, 0.5f, 3.0f});
  const std::vector<Burst> bursts = BurstsOver(20);
  int withPlayer = 0, betweenBots = 0;
  for (const Burst& b : bursts) {
    if (glm::length(b.at - Vec3(-2.55f, 0.5f, 0.0f)) < 1.2f) {
      ++withPlayer;
      EXPECT_FLOAT_EQ(b.scale, 2.0f) << "the player's bump";
    } else if (glm::length(b.at - Vec3(2.95f, 0.5f, 3.0f)) < 1.2f) {
      ++betweenBots;
      EXPECT_FLOAT_EQ(b.scale, 1.0f) << "a bump between bots";
    }
  }
  EXPECT_GT(withPlayer, 0);
  EXPECT_GT(betweenBots, 0);
}

// How the hits the player is in look, on the real game scene with real physics: the
// view's shake and the contact ring, the knock-off burst, the "+1" over the cat, the
// skill's dash and the skill button's countdown. All of it picture only: the camera
// object and the seeded run's state stay exactly as they would be without it.
#include "CombatFixture.h"

#include "app/SceneHash.h"
#include "app/desktop/Session.h"
#include "camera/CameraShake.h"
#include "combatants/CombatTypes.h"
#include "combatants/SkillGlow.h"
#include "hud/KillPop.h"
#include "hud/LabelSpace.h"
#include "hud/SkillCooldown.h"
#include "match/HitFeedback.h"
#include "platform/gl/UiLayout.h"
#include "platform/render.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

float Size(const Vec3& shake) { return glm::length(shake); }

} // namespace

class HitFeedbackTest : public CombatFixture {
protected:
  Camera& MainCamera() const { return *controller()->cameraObj->GetComponent<Camera>(); }
  HitFeedback& Feedback() const { return *manager().gameObject().GetComponent<HitFeedback>(); }

  // The playing effects of a picture-only pool (the contact rings or the bursts).
  std::vector<const ParticleEffect*> Playing(const char* pool) const {
    std::vector<const ParticleEffect*> out;
    GameObject* holder = Named(pool);
    for (int i = 0; holder && i < holder->childCount(); ++i)
      if (auto* e = holder->GetChild(i)->GetComponent<ParticleEffect>(); e && e->isPlaying())
        out.push_back(e);
    return out;
  }

  // Two bots just touching across the middle, far from the player: the next physics
  // step starts their contact.
  void BotsBumpEachOther() {
    Place(Bot(1), {-0.49f, 0.5f, 3.0f}, 90);
    Place(Bot(2), {0.49f, 0.5f, 3.0f}, -90);
  }

  // Pinned where it is (a kinematic body), out of the way of a test that waits.
  static void Hold(GameObject* o, const Vec3& at) {
    Place(o, at);
    o->GetComponent<Rigidbody>()->SetKinematic(true);
  }

  // The player running outward into bot 0, which stands at the rim.
  void PlayerRunsIntoBotAtTheRim() {
    const float rim = RimX();
    Place(Bot(0), {rim - 0.3f, 0.5f, 0});
    Place(controller()->Player, {rim - 1.35f, 0.5f, 0}, 90);
  }

  struct Frame {
    Vec3 shake, cameraPosition;
    Quat cameraRotation;
    bool playerHit = false;
    bool botsHit = false;
    int rings = 0;
  };

  // A match of three bots: the bots' bump, then, a second later, the player's. With
  // `picture` false the hit feedback is switched off, as if it did not exist.
  std::vector<Frame> PlayBumps(bool picture) {
    SceneController::ResetProcessFlagsForTests();
    MakeEngine();
    StartMatch();
    HoldPlatform();
    KeepBots(3);
    if (!picture) {
      Feedback().SetEnabled(false);
      controller()->cameraObj->GetComponent<CameraShake>()->SetEnabled(false);
    }
    std::vector<Frame> frames;
    auto record = [&] {
      Step();
      const GameObject& cam = *controller()->cameraObj;
      frames.push_back({MainCamera().viewShake, cam.position(), cam.rotation(),
                        Player().playerState == PlayerState::HITTED, Brain(Bot(1)).lastHitObject == Bot(2),
                        static_cast<int>(Playing("HitRings").size())});
    };
    BotsBumpEachOther();
    for (int i = 0; i < 60; ++i) record();
    Place(Bot(0), {-3.0f, 0.5f, -2.0f});
    Place(controller()->Player, {-4.2f, 0.5f, -2.0f}, 90); // running into the bot
    for (int i = 0; i < 90; ++i) record();
    return frames;
  }
};

// The bump of two bots moves nothing on screen; the player's bump shakes the drawn
// view at once, briefly, and rings at the contact. The camera object itself goes
// exactly where it goes without any of this, and so does the whole seeded state.
TEST_F(HitFeedbackTest, ABumpThePlayerIsInShakesTheDrawnViewNotTheCamera) {
  const std::vector<Frame> plain = PlayBumps(false);
  const uint64_t plainHash = HashScenes(*engine);
  const std::vector<Frame> shaken = PlayBumps(true);
  EXPECT_EQ(HashScenes(*engine), plainHash) << "the picture changed the play";
  ASSERT_EQ(plain.size(), shaken.size());

  const auto botsBumped =
      std::find_if(shaken.begin(), shaken.begin() + 60, [](const Frame& f) { return f.botsHit; });
  ASSERT_NE(botsBumped, shaken.begin() + 60) << "the bots never bumped";
  const auto playerBumped =
      std::find_if(shaken.begin() + 60, shaken.end(), [](const Frame& f) { return f.playerHit; });
  ASSERT_NE(playerBumped, shaken.end()) << "the player never reached the bot";
  for (auto f = shaken.begin(); f != playerBumped; ++f) {
    EXPECT_EQ(f->shake, Vec3(0.0f)) << "frame " << f - shaken.begin()
                                    << ": shaken without the player in the bump";
    EXPECT_EQ(f->rings, 0) << "frame " << f - shaken.begin();
  }
  EXPECT_GT(Size(playerBumped->shake), 0.2f) << "degrees, in the frame of the bump";
  EXPECT_EQ(playerBumped->rings, 1);
  const float longest = Feedback().shake->maxSeconds;
  const auto settled = playerBumped + static_cast<int>(longest / kDt) + 1;
  ASSERT_LT(settled, shaken.end());
  EXPECT_EQ(settled->shake, Vec3(0.0f)) << "still shaking after " << longest << " s";
  for (size_t i = 0; i < shaken.size(); ++i) {
    EXPECT_EQ(plain[i].shake, Vec3(0.0f));
    EXPECT_EQ(shaken[i].cameraPosition, plain[i].cameraPosition) << "frame " << i;
    EXPECT_EQ(shaken[i].cameraRotation, plain[i].cameraRotation) << "frame " << i;
  }
}

// A harder bump (the bot's skill running) shakes harder and longer and rings bigger.
TEST_F(HitFeedbackTest, AHarderBumpShakesHarderAndLongerAndRingsBigger) {
  struct Landing {
    float peak = 0;
    int frames = 0;
    float ring = 0;
  };
  auto bump = [&](bool botSkill) {
    SceneController::ResetProcessFlagsForTests();
    MakeEngine();
    StartMatch();
    HoldPlatform();
    KeepBots(1);
    Place(Bot(0), {0.0f, 0.5f, 0.0f});
    Bot(0)->GetComponent<Rigidbody>()->SetKinematic(true); // stands where it is, skill or not
    Place(controller()->Player, {-1.2f, 0.5f, 0.0f}, 90);
    if (botSkill) Bot(0)->GetComponent<Infomation>()->SkillActive();
    Landing l;
    EXPECT_TRUE(StepUntil(2.0f, [&] { return Player().playerState == PlayerState::HITTED; }));
    for (const ParticleEffect* e : Playing("HitRings")) l.ring = e->gameObject().lossyScale().x;
    while (Size(MainCamera().viewShake) > 0 && l.frames < 120) {
      l.peak = std::max(l.peak, Size(MainCamera().viewShake));
      ++l.frames;
      Step();
    }
    return l;
  };
  const Landing plain = bump(false), hard = bump(true);
  EXPECT_GT(plain.peak, 0.0f);
  EXPECT_GT(hard.peak, plain.peak * 1.5f);
  EXPECT_GT(hard.frames, plain.frames);
  EXPECT_GT(hard.ring, plain.ring);
}

// A bot the player knocks off bursts where it leaves the platform, and the kill puts
// "+1" over the player's cat, through the game camera, above its plate; a bot that
// falls by itself does neither.
TEST_F(HitFeedbackTest, AKnockOffByThePlayerBurstsAndItsKillPopsPlusOneOverTheCat) {
  StartMatch();
  HoldPlatform();
  KeepBots(3);
  Hold(Bot(2), {-5.0f, 0.5f, -4.0f}); // the match goes on after the kill
  GameObject* player = controller()->Player;
  GameObject* falling = Bot(1);
  Place(falling, {RimX() + 0.7f, 0.5f, 0}); // off the platform, touched by no one
  ASSERT_TRUE(StepUntil(4.0f, [&] { return !falling->activeSelf(); }));
  EXPECT_TRUE(Playing("KnockOffBursts").empty()) << "a fall nobody caused bursts";
  GameObject* pop = Named("PlusOne");
  ASSERT_NE(pop, nullptr);
  EXPECT_FALSE(pop->activeInHierarchy());

  GameObject* bot = Bot(0);
  PlayerRunsIntoBotAtTheRim();
  bool turned = false, burst = false;
  Vec3 burstAt{0.0f};
  ASSERT_TRUE(StepUntil(6.0f, [&] {
    if (!turned && Player().playerState == PlayerState::HITTED) {
      player->SetRotation(maths::Yaw(-90)); // back toward the middle
      turned = true;
    }
    if (!burst && !Playing("KnockOffBursts").empty()) {
      burst = true;
      burstAt = Playing("KnockOffBursts").front()->gameObject().position();
      EXPECT_EQ(playerRecord().countKill, 0)
          << "the burst is where it leaves the platform, before the credit";
      EXPECT_NEAR(burstAt.x, bot->position().x, 0.3f);
    }
    return playerRecord().countKill == 1;
  })) << "the kill was not credited";
  EXPECT_TRUE(burst);
  EXPECT_GT(burstAt.x, RimX() - 0.5f) << "at the rim";

  // The frame of the credit: the "+1" shows over the cat, above the plate.
  for (const Vec2 screen : {Vec2(1280, 720), Vec2(2400, 1080), Vec2(720, 1280)}) {
    engine->SetScreenSize(screen);
    Step();
    gl::UiLayout layout;
    layout.Build(*engine, screen);
    Camera* camera = labels::FindCamera(*gameScene());
    const Vec3 centre = camera->WorldToScreenPoint(player->position(), screen);
    const Vec3 top =
        camera->WorldToScreenPoint(player->position() + Vec3(0, 0.5f * player->lossyScale().y, 0), screen);
    const gl::UiNode* popNode = nullptr;
    const gl::UiNode* plate = nullptr;
    for (const gl::UiNode& n : layout.nodes()) {
      if (n.object == pop) popNode = &n;
      if (n.object->parent() && n.object->parent()->name() == "PlayerName") plate = &n;
    }
    ASSERT_NE(popNode, nullptr) << screen.x << "x" << screen.y << ": no \"+1\" drawn";
    EXPECT_EQ(pop->GetComponent<Text>()->text, "+1");
    EXPECT_GT(popNode->alpha * pop->GetComponent<Text>()->color.w, 0.5f);
    EXPECT_LE(popNode->rect.min.x, centre.x);
    EXPECT_GE(popNode->rect.max.x, centre.x);
    EXPECT_GT(popNode->rect.min.y, top.y) << "over the cat";
    EXPECT_LT(popNode->rect.min.y, top.y + 0.35f * screen.y) << "near the cat";
    ASSERT_NE(plate, nullptr);
    EXPECT_GE(popNode->rect.min.y, plate->rect.max.y - 2.0f) << "above the plate, not on it";
  }
  RunSeconds(1.0f);
  EXPECT_FALSE(pop->activeInHierarchy()) << "the pop is over";
}

// While the skill runs the cat dashes: its glow shows and its trail records where it
// ran; after, the glow is gone and the trail fades out within its lifetime.
TEST_F(HitFeedbackTest, TheDashShowsWhileTheSkillRunsAndIsGoneAfter) {
  StartMatch();
  HoldPlatform();
  KeepBots(1);
  GameObject* player = controller()->Player;
  Hold(Bot(0), {-5.0f, 0.5f, -4.0f});
  Hold(player, {0.0f, 0.5f, 0.0f});
  ASSERT_TRUE(StepUntil(11.0f, [&] { return !controller()->blockActiveSkill; }))
      << "the skill never got ready";
  player->GetComponent<Rigidbody>()->SetKinematic(false);
  Place(player, {0.0f, 0.5f, 0.0f}, 90);
  auto* look = player->GetComponentInChildren<SkillGlow>();
  ASSERT_NE(look, nullptr);
  ASSERT_NE(look->trail, nullptr);
  EXPECT_FALSE(look->glow->activeInHierarchy());
  Click("BtnSkill"); // as a finger presses it
  Step(5);
  EXPECT_TRUE(look->glow->activeInHierarchy());
  EXPECT_GE(look->trail->sampleCount(), 4) << "the trail follows the run";
  const Trail& t = *look->trail;
  EXPECT_GT(glm::length(t.sample(t.sampleCount() - 1).position - t.sample(0).position), 0.3f);
  ASSERT_TRUE(StepUntil(1.0f, [&] { return !playerRecord().activeSkill; }));
  Step();
  EXPECT_FALSE(look->glow->activeInHierarchy());
  RunSeconds(look->trail->lifetime + 0.05f);
  EXPECT_LE(look->trail->sampleCount(), 1) << "the trail did not fade out";
}

// The skill button counts the whole seconds left while it cools down and pops once
// (flash and ring) when the gauge fills; a use starts the count again.
TEST_F(HitFeedbackTest, TheSkillButtonCountsTheSecondsLeftAndPopsWhenReady) {
  StartMatch();
  HoldPlatform();
  KeepBots(1);
  Hold(Bot(0), {-5.0f, 0.5f, -4.0f});
  Hold(controller()->Player, {0.0f, 0.5f, 0.0f});
  GameObject* button = Named("BtnSkill");
  auto* look = button->GetComponent<SkillCooldown>();
  ASSERT_NE(look, nullptr);
  GameObject* seconds = &look->seconds->gameObject();
  GameObject* ring = &look->readyRing->gameObject();
  struct Case {
    float charged; // seconds of the cooldown gone
    const char* shows;
  };
  for (const Case c : {Case{0.5f, "10"}, Case{3.2f, "7"}, Case{8.9f, "2"}, Case{9.5f, "1"}}) {
    ASSERT_TRUE(StepUntil(c.charged + 1.0f, [&] { return controller()->waitTimeSkillActive >= c.charged; }));
    EXPECT_TRUE(seconds->activeInHierarchy()) << c.charged;
    EXPECT_EQ(look->seconds->text, c.shows) << "with " << controller()->waitTimeSkillActive << " s charged";
    EXPECT_FALSE(look->ready());
    EXPECT_EQ(button->GetComponent<Button>()->color, look->coolingColor) << "cooling looks unlike ready";
  }
  ASSERT_TRUE(StepUntil(1.0f, [&] { return look->ready(); }));
  EXPECT_FALSE(seconds->activeInHierarchy());
  EXPECT_TRUE(ring->activeInHierarchy()) << "no ready pop";
  EXPECT_NE(button->GetComponent<Button>()->color, look->coolingColor);
  RunSeconds(look->popSeconds + 0.05f);
  EXPECT_FALSE(ring->activeInHierarchy()) << "the pop is over";

  Click("BtnSkill");
  EXPECT_TRUE(seconds->activeInHierarchy());
  EXPECT_EQ(look->seconds->text, "10");
}

// What only shows something is left out of the state hash; anything else is in it.
TEST_F(HitFeedbackTest, PictureOnlyObjectsAreLeftOutOfTheStateHash) {
  StartMatch();
  const uint64_t before = HashScenes(*engine);
  GameObject* root = Named("GameManager");
  GameObject* picture = root->CreateChild("Flash");
  picture->SetLayer(kViewLayer);
  picture->CreateChild("Spark")->SetLocalPosition({1, 2, 3});
  picture->SetLocalScale(Vec3(2.0f));
  picture->SetActive(false);
  EXPECT_EQ(HashScenes(*engine), before);
  root->CreateChild("Thing");
  EXPECT_NE(HashScenes(*engine), before);
}

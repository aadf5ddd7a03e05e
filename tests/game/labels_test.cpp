/*
 * Checks the name plates over the combatants: which name and flag each one gets, where it sits on
 * screen, how its skill gauge fills and how crowded plates move apart. The fixture builds a small
 * scene in code, and BindLabels then ties the first labels of the holder to the bots' anchors.
 * After that each engine frame updates the labels from the bots and the camera, so tests change a
 * bot or the player, run a frame and read the label. Drawing order and overlap are read from a
 * UiLayout built after the frame.
 */
#include "combatants/EnemyMovement.h"
#include "content/FlagSet.h"
#include "content/LabelPrefab.h"
#include "hud/CountryFlags.h"
#include "hud/EnemyName.h"
#include "hud/GenarateEnemyName.h"
#include "hud/ListName.h"
#include "hud/PlayerName.h"
#include "hud/UIManager.h"
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kBots = 12;

// A match's worth of labels: the name pool and the flags on the top object, the
// cameras, a canvas with the label holder and the player's label, the player and
// twelve bots whose child 2 is the label anchor. The bots' brains stay switched
// off: only their skill countdown is read.
class LabelsTest : public ::testing::Test {
protected:
  // The device is handed over to the engine, so the raw pointer is taken before the move. Tests
  // use it to change the language later, and it is valid only as long as the engine lives.
  void SetUp() override {
    auto device = std::make_unique<RecordingDevice>();
    device_ = device.get();
    device_->language = "German";
    engine_ =
        std::make_unique<Engine>(EngineConfig{.seed = 7}, PlatformServices{.device = std::move(device)});
    engine_->scenes().Register(1, "labels", [this](Scene& scene) { Build(scene); });
    Load();
  }

  // Build appends to bots_, so the list is emptied first; otherwise a reload would leave pointers
  // to the old scene's bots at the front. The other scene pointers are simply overwritten.
  void Load() {
    bots_.clear();
    ASSERT_NE(engine_->scenes().LoadSceneNow(1), nullptr);
    engine_->Frame(kDt); // the old scene goes away at the end of a frame
  }

  void Build(Scene& scene) {
    GameObject* top = scene.CreateRoot("SceneController");
    // The name pool must sit on an ancestor of the label holder, because it is looked up with
    // GetComponentInParent.
    top->AddComponent<ListName>();
    top->AddComponent<UIManager>();
    AddCountryFlags(*top);

    // A preview camera ahead of the main one: labels must use the main camera.
    top->CreateChild("PreviewCamera")->AddComponent<Camera>()->fieldOfView = 20.0f;
    GameObject* cameraObject = top->CreateChild("Main Camera");
    // The view direction is the camera's position negated, so it looks straight at the origin.
    cameraObject->SetLocalPose({0, 12, -10}, maths::LookRotation(Vec3(0, -12, 10)));
    camera_ = cameraObject->AddComponent<Camera>();

    player_ = top->CreateChild("Player");
    player_->SetLocalPosition({1, 0.5f, 2});

    GameObject* canvas = top->CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    holder_ = canvas->AddChild(MakeEnemyNameHolder());
    GameObject* playerLabel = canvas->AddChild(MakePlayerNameLabel());
    playerName_ = playerLabel->GetComponent<PlayerName>();
    playerName_->Player = player_;

    GameObject* bots = top->CreateChild("Bots");
    for (int i = 0; i < kBots; ++i) {
      GameObject* bot = bots->CreateChild("Bot" + std::to_string(i));
      // Bots stand one unit apart from x = -5.5 to 5.5, in depths 0, 1 and 2 by turns. Bot 3, for
      // example, is at x = -2.5, z = 0.
      bot->SetLocalPosition({-5.5f + static_cast<float>(i), 0.5f, static_cast<float>(i % 3)});
      bot->AddComponent<EnemyMovement>()->SetEnabled(false);
      // Body and Skin are there to take indices 0 and 1, so that the anchor becomes child 2, the
      // one BindLabels asks for.
      bot->CreateChild("Body");
      bot->CreateChild("Skin");
      bot->CreateChild("LabelAnchor")->SetLocalPosition({0, 0.9f, 0});
      bots_.push_back(bot);
    }
  }

  // What the game manager does at every match start.
  void BindLabels(int count) {
    // Names are released before new ones are drawn. Without this a second match would draw from a
    // pool still short of the first match's names.
    holder_->GetComponentInParent<ListName>()->ClearName();
    holder_->GetComponent<GenarateEnemyName>()->DisActive();
    for (int i = 0; i < count; ++i)
      Label(i)->UpdateNameAndEnemyTarget(bots_[static_cast<size_t>(i)]->GetChild(2));
  }

  EnemyName* Label(int i) const { return holder_->GetChild(i)->GetComponent<EnemyName>(); }
  // A label's child 0 holds the name text and has the flag as its own child; child 1 is the gauge.
  // The helpers below rely on this order.
  static GameObject* Body(EnemyName* label) { return label->gameObject().GetChild(0); }
  static std::string NameOf(EnemyName* label) { return Body(label)->GetComponent<Text>()->text; }
  static Sprite FlagOf(EnemyName* label) { return Body(label)->GetChild(0)->GetComponent<Image>()->sprite; }
  static float GaugeOf(EnemyName* label) {
    return label->gameObject().GetChild(1)->GetComponent<Image>()->fillAmount;
  }
  // Gives the expected label position from the main camera at the engine's current screen size.
  // The depth is dropped, since labels store only a 2D point.
  Vec2 Projected(const Vec3& world) const {
    const Vec3 p = camera_->WorldToScreenPoint(world, engine_->screenSize());
    return {p.x, p.y};
  }
  // Names come back in label order, so two draws can be compared as vectors: the same names dealt
  // to other labels also count as a new draw.
  std::vector<std::string> BoundNames(int count) const {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(NameOf(Label(i)));
    return names;
  }

  RecordingDevice* device_ = nullptr;
  std::unique_ptr<Engine> engine_;
  Camera* camera_ = nullptr;
  GameObject* player_ = nullptr;
  GameObject* holder_ = nullptr;
  PlayerName* playerName_ = nullptr;
  std::vector<GameObject*> bots_;
};

TEST_F(LabelsTest, ThirtyLabelsWaitInactiveWithThePoolSet) {
  ASSERT_EQ(holder_->childCount(), 30);
  ListName* pool = holder_->GetComponentInParent<ListName>();
  for (int i = 0; i < 30; ++i) {
    EXPECT_FALSE(holder_->GetChild(i)->activeSelf()) << i;
    EXPECT_EQ(holder_->GetChild(i)->localScale(), Vec3(1.0f));
    EXPECT_EQ(Label(i)->listNameScr, pool);
    EXPECT_EQ(Label(i)->enemyTarget, nullptr);
  }
}

TEST_F(LabelsTest, TwelveBotsCarryDistinctNamesAndFlagsThatAreDrawnAgain) {
  BindLabels(kBots);
  const std::set<std::string_view> flagSet(flagset::kCodes.begin(), flagset::kCodes.end());
  const std::vector<std::string> first = BoundNames(kBots);
  // A set drops duplicates, so twelve entries left means twelve different names.
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), size_t{kBots});
  for (int i = 0; i < kBots; ++i) {
    EXPECT_TRUE(Label(i)->gameObject().activeSelf());
    EXPECT_FALSE(NameOf(Label(i)).empty());
    EXPECT_TRUE(flagSet.count(CountryFlags::FlagCode(FlagOf(Label(i))))) << FlagOf(Label(i)).name;
    EXPECT_EQ(Label(i)->enemyTarget, bots_[static_cast<size_t>(i)]->GetChild(2));
    EXPECT_EQ(Label(i)->enemyMovement, bots_[static_cast<size_t>(i)]->GetComponent<EnemyMovement>());
  }
  for (int i = kBots; i < 30; ++i) EXPECT_FALSE(holder_->GetChild(i)->activeSelf()) << i;

  // The next match draws again from the whole pool.
  BindLabels(kBots);
  const std::vector<std::string> second = BoundNames(kBots);
  EXPECT_EQ(std::set<std::string>(second.begin(), second.end()).size(), size_t{kBots});
  EXPECT_NE(first, second);

  // A reload rebuilds the labels and the pool, and names are drawn anew.
  Load();
  BindLabels(kBots);
  const std::vector<std::string> third = BoundNames(kBots);
  EXPECT_EQ(std::set<std::string>(third.begin(), third.end()).size(), size_t{kBots});
  EXPECT_NE(third, second);
}

TEST_F(LabelsTest, NamePoolNeverRepeatsWithinAMatch) {
  ListName* pool = holder_->GetComponentInParent<ListName>();
  ASSERT_GT(pool->Names.size(), 100u);
  EXPECT_EQ(pool->Names, pool->NameArray);
  const std::set<std::string> unique(pool->NameArray.begin(), pool->NameArray.end());
  EXPECT_EQ(unique.size(), pool->NameArray.size());
  for (const std::string& name : pool->NameArray) {
    ASSERT_FALSE(name.empty());
    // The cast matters: isupper is undefined for a negative char, which a non-ASCII first byte
    // could be.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(name[0]))) << name;
    EXPECT_EQ(name.find(' '), std::string::npos) << name;
  }
  EXPECT_EQ(pool->NameArray.front(), "Sheilah");
  EXPECT_EQ(pool->NameArray.back(), "Neal");

  std::set<std::string> drawn;
  // Thirty draws, one for every label in the holder, must all differ.
  for (int i = 0; i < 30; ++i) drawn.insert(pool->GenarateName());
  EXPECT_EQ(drawn.size(), 30u);

  // Once every name is taken, a draw repeats one instead of hanging.
  pool->Names = {"Ada", "Bo"};
  pool->ClearName();
  // Either name may be drawn first, so the pair is compared as a set. The draw after it finds both
  // taken and must still return a name.
  const std::set<std::string> few{pool->GenarateName(), pool->GenarateName()};
  EXPECT_EQ(few, (std::set<std::string>{"Ada", "Bo"}));
  EXPECT_FALSE(pool->GenarateName().empty());
}

TEST_F(LabelsTest, LabelsFollowTheirCombatantsAndHideWithThem) {
  BindLabels(kBots);
  playerName_->UpdateName();
  engine_->Frame(kDt);

  GameObject* playerBody = playerName_->gameObject().GetChild(0);
  ASSERT_TRUE(playerBody->activeSelf());
  // The player has no anchor child; its label aims half a unit above its position. At y = 0.5 that
  // is a height of 1.0, the value used again after the move below.
  const Vec2 above = Projected(player_->position() + Vec3(0, 0.5f, 0));
  EXPECT_EQ(playerBody->GetComponent<UiElement>()->screenPoint, above);
  // Makes sure the offset shows on screen at all. Otherwise the check above would also pass for a
  // label placed at the player's own position.
  EXPECT_NE(above, Projected(player_->position()));

  for (int i = 0; i < kBots; ++i) {
    EnemyName* label = Label(i);
    EXPECT_TRUE(Body(label)->activeSelf());
    EXPECT_EQ(label->GetComponent<UiElement>()->screenPoint,
              Projected(bots_[static_cast<size_t>(i)]->GetChild(2)->position()));
  }

  // Movement is followed after the frame's updates.
  bots_[3]->SetPosition({4, 0.5f, 4});
  player_->SetPosition({-2, 0.5f, 1});
  engine_->Frame(kDt);
  EXPECT_EQ(Label(3)->GetComponent<UiElement>()->screenPoint, Projected(bots_[3]->GetChild(2)->position()));
  EXPECT_EQ(playerBody->GetComponent<UiElement>()->screenPoint, Projected({-2, 1.0f, 1}));

  // A dead bot hides its name at once; the label stays bound and keeps its gauge.
  bots_[3]->GetComponent<EnemyMovement>()->lastTimeActiveSkill = 2.5f;
  // This frame has to run while the bot is still active, so that the gauge takes the new
  // countdown: 1 - 2.5 / 10 = 0.75. The bot is hidden only afterwards, and the gauge must then
  // keep that value.
  engine_->Frame(kDt);
  bots_[3]->SetActive(false);
  engine_->Frame(kDt);
  EXPECT_FALSE(Body(Label(3))->activeSelf());
  EXPECT_TRUE(Label(3)->gameObject().activeSelf());
  EXPECT_EQ(Label(3)->enemyTarget, bots_[3]->GetChild(2));
  EXPECT_FLOAT_EQ(GaugeOf(Label(3)), 0.75f);

  // A hidden player hides its label body, and shows it again when back.
  player_->SetActive(false);
  engine_->Frame(kDt);
  EXPECT_FALSE(playerBody->activeSelf());
  player_->SetActive(true);
  engine_->Frame(kDt);
  EXPECT_TRUE(playerBody->activeSelf());
}

// The fill is 1 - countdown / 10, held at 1 once the countdown passes zero: -1 would otherwise
// give 1.1. The disabled brain leaves the countdown as the test set it.
TEST_F(LabelsTest, GaugeFillsAsTheSkillCountdownRunsOut) {
  BindLabels(1);
  EnemyMovement* brain = bots_[0]->GetComponent<EnemyMovement>();
  const struct {
    float countdown;
    float fill;
  } cases[] = {{10.0f, 0.0f}, {2.5f, 0.75f}, {0.0f, 1.0f}, {-1.0f, 1.0f}};
  for (const auto& c : cases) {
    brain->lastTimeActiveSkill = c.countdown;
    engine_->Frame(kDt);
    EXPECT_FLOAT_EQ(GaugeOf(Label(0)), c.fill) << c.countdown;
  }
}

// The boxes the layout drew each plate in (what its name, flag and gauge cover), by the
// plate's object: a bot's label, or the player's name.
std::map<const GameObject*, gl::UiRect> PlateBoxes(const gl::UiLayout& layout, GameObject* holder,
                                                   GameObject* playerBody,
                                                   std::vector<const GameObject*>* order) {
  std::map<const GameObject*, gl::UiRect> boxes;
  for (const gl::UiNode& n : layout.nodes()) {
    const GameObject* plate = nullptr;
    // Climbs from the drawn element to the plate it belongs to, which is either the player's label
    // body or a direct child of the holder. Elements that reach neither are left out.
    for (const GameObject* o = n.object; o && !plate; o = o->parent())
      if (o == playerBody || o->parent() == holder) plate = o;
    // An element with no area covers nothing, and its corner could still stretch the box, so it is
    // skipped.
    if (!plate || n.rect.size().x <= 0 || n.rect.size().y <= 0) continue;
    // Consecutive elements of one plate give a single entry. A plate whose elements are drawn in
    // separate runs is listed again, so the last entry is the plate drawn on top.
    if (order && (order->empty() || order->back() != plate)) order->push_back(plate);
    // The first element opens the plate's box; later ones only widen it until it encloses them
    // all.
    auto [it, added] = boxes.try_emplace(plate, n.rect);
    if (!added) {
      it->second.min = glm::min(it->second.min, n.rect.min);
      it->second.max = glm::max(it->second.max, n.rect.max);
    }
  }
  return boxes;
}

// Adds up the shared area of each pair of boxes, taken once. Boxes (0,0)-(4,2) and (3,1)-(6,5)
// meet in (3,1)-(4,2) and add 1; boxes that only touch add nothing. Where three boxes overlap, the
// spot counts once for each of the three pairs.
double TotalOverlap(const std::map<const GameObject*, gl::UiRect>& boxes) {
  double total = 0;
  for (auto a = boxes.begin(); a != boxes.end(); ++a)
    for (auto b = std::next(a); b != boxes.end(); ++b) {
      const Vec2 lo = glm::max(a->second.min, b->second.min), hi = glm::min(a->second.max, b->second.max);
      if (hi.x > lo.x && hi.y > lo.y) total += static_cast<double>((hi.x - lo.x) * (hi.y - lo.y));
    }
  return total;
}

TEST_F(LabelsTest, ACrowdsPlatesPartWhileThePlayersStaysInPlaceOnTop) {
  BindLabels(kBots);
  playerName_->UpdateName();
  // The bots stand round the player and just behind it, so their plates pile on its.
  for (int i = 0; i < kBots; ++i) {
    // Twelve steps of 0.52 rad make 6.24, almost a full circle, so the bots spread round an
    // ellipse without two sharing a place. Its centre lies 0.6 behind the player: bot 0 stands 1.4
    // behind, and the nearest ones about 0.2 in front.
    const float a = static_cast<float>(i) * 0.52f;
    bots_[static_cast<size_t>(i)]->SetPosition(player_->position() +
                                               Vec3(1.1f * std::sin(a), 0, 0.6f + 0.8f * std::cos(a)));
  }
  // The bots' labels come after the player's in the tree: the order drawn must not follow it.
  GameObject* canvas = holder_->parent();
  // Build added the holder before the player's label. Taking it out of the canvas and putting it
  // back moves it behind that label.
  holder_->SetParent(canvas->parent());
  holder_->SetParent(canvas);
  GameObject* playerBody = playerName_->gameObject().GetChild(0);

  gl::UiLayout layout;
  engine_->Frame(kDt);
  layout.Build(*engine_, engine_->screenSize());
  // Boxes after a single frame serve as the starting point, to be compared with those after 90
  // more frames, or 1.5 s.
  const auto home = PlateBoxes(layout, holder_, playerBody, nullptr);
  // One box for each bot and one for the player: a plate that was not drawn would lower the
  // overlap and make the later comparison meaningless.
  ASSERT_EQ(home.size(), static_cast<size_t>(kBots + 1));
  for (int f = 0; f < 90; ++f) {
    engine_->Frame(kDt);
    layout.Build(*engine_, engine_->screenSize());
  }
  std::vector<const GameObject*> order;
  const auto placed = PlateBoxes(layout, holder_, playerBody, &order);
  ASSERT_EQ(placed.size(), home.size());
  // The plates need not come fully apart; losing more than 60% of the overlap is enough. The
  // strict comparison also fails if there was no overlap at the start, so the crowd must really
  // have piled up.
  EXPECT_LT(TotalOverlap(placed), TotalOverlap(home) * 0.4)
      << "placed " << TotalOverlap(placed) << ", at home " << TotalOverlap(home);
  EXPECT_EQ(placed.at(playerBody).min, home.at(playerBody).min) << "the player's plate was pushed";
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), playerBody) << "a bot's plate draws over the player's";
  // At equal rank the nearer draws later: the bots' plates come far to near.
  float last = 1e9f;
  // The list runs from first drawn to last, so depth may only stay equal or fall along it. The
  // starting value is larger than any depth in this scene.
  for (const GameObject* plate : order) {
    if (plate == playerBody) continue;
    const float depth = plate->GetComponent<FloatingLabel>()->depth;
    EXPECT_LE(depth, last);
    last = depth;
  }
}

TEST_F(LabelsTest, AnUnboundLabelHidesItsName) {
  // Switched on by hand without a target, as no BindLabels ran. The update must cope with the null
  // target and hide the name body.
  holder_->GetChild(5)->SetActive(true);
  engine_->Frame(kDt);
  EXPECT_FALSE(Body(Label(5))->activeSelf());
}

TEST_F(LabelsTest, PlayerLabelShowsTheStoredNameAndTheLanguageFlag) {
  Text* text = playerName_->gameObject().GetChild(0)->GetComponent<Text>();
  Image* flag = playerName_->gameObject().GetChild(0)->GetChild(0)->GetComponent<Image>();
  // No frame runs in this test, so UpdateName itself has to read the store and the device language
  // and set both text and flag. Each change below is therefore followed by another call.
  playerName_->UpdateName();
  EXPECT_EQ(text->text, "No Name");
  EXPECT_EQ(flag->sprite, Sprite{"flag_de"});

  engine_->store().SetString("player_name", "Mia");
  device_->language = "Japanese";
  playerName_->UpdateName();
  EXPECT_EQ(text->text, "Mia");
  EXPECT_EQ(flag->sprite, Sprite{"flag_jp"});

  engine_->store().DeleteKey("player_name"); // the name field was cleared
  playerName_->UpdateName();
  EXPECT_EQ(text->text, "No Name");
}

} // namespace

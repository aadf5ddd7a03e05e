// Where things land on screen in the real game scene, headless: the rectangles the
// window draws and hit-tests, at the landscape sizes players have.
#include "MatchFixture.h"

#include "content/art/SpriteLibrary.h"
#include "content/art/UiSprites.h"
#include "hud/EnemyName.h"
#include "hud/LabelSpace.h"
#include "hud/PlayerName.h"
#include "platform/gl/UiLayout.h"
#include "platform/log.h"
#include "platform/render.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The last one is a phone browser held sideways: 915 x 412 CSS pixels at 2.625 pixels each.
const Vec2 kLandscape[] = {{1280, 720}, {1920, 1080}, {2340, 1080}, {1024, 768}, {800, 480}, {2401, 1081}};

bool Inside(const gl::UiRect& inner, const gl::UiRect& outer) {
  return inner.min.x >= outer.min.x - 0.01f && inner.min.y >= outer.min.y - 0.01f &&
         inner.max.x <= outer.max.x + 0.01f && inner.max.y <= outer.max.y + 0.01f;
}
bool Overlap(const gl::UiRect& a, const gl::UiRect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Whether the node shows something a player reads or presses.
bool Visible(const gl::UiNode& n) {
  if (!n.layout || n.alpha <= 0.01f) return false;
  if (auto* t = n.object->GetComponent<Text>(); t && t->isActiveAndEnabled() && !t->text.empty()) return true;
  if (auto* i = n.object->GetComponent<Image>(); i && i->isActiveAndEnabled() && i->color.w > 0) return true;
  return n.object->GetComponent<Button>() || n.object->GetComponent<InputField>();
}

// The label an object belongs to (the bot label or the player label's body), or null.
const GameObject* LabelOf(const GameObject* o) {
  for (; o; o = o->parent()) {
    if (o->GetComponent<EnemyName>()) return o;
    if (o->parent() && o->parent()->GetComponent<PlayerName>()) return o;
  }
  return nullptr;
}

} // namespace

class ScreenLayoutTest : public MatchFixture {
protected:
  gl::UiLayout layout;

  const gl::UiNode* Node(const GameObject* o) const {
    for (const auto& n : layout.nodes())
      if (n.object == o) return &n;
    return nullptr;
  }

  // Every label that is drawn sits at its combatant's projection through the game
  // camera, before (under) every part of the interface, and meets none of it.
  void ExpectLabelsClearOfTheInterface(Vec2 screen, const std::string& when) {
    engine->SetScreenSize(screen);
    Step(); // the labels follow in the after-update step
    layout.Build(*engine, screen);
    Camera* camera = labels::FindCamera(*gameScene());
    ASSERT_NE(camera, nullptr);
    const float k = Canvas::ScaleFor(screen, {960, 540});

    // Where each bound, shown label must be: its anchor's projection.
    int placed = 0;
    for (int i = 0; i < manager().enemyName->childCount(); ++i) {
      auto* label = manager().enemyName->GetChild(i)->GetComponent<EnemyName>();
      if (!label->gameObject().activeSelf() || !label->enemyTarget ||
          !label->enemyTarget->activeInHierarchy())
        continue;
      const gl::UiNode* body = Node(label->gameObject().GetChild(0));
      if (!body) continue; // left out: it would meet the interface
      const Vec3 p = camera->WorldToScreenPoint(label->enemyTarget->position(), screen);
      // Where the plate stands but for the nudge that keeps it clear of the others; the
      // nudge keeps it near its cat.
      const Vec2 nudge = label->GetComponent<FloatingLabel>()->nudge; // reference pixels
      const gl::UiRect home{body->rect.min - nudge * k, body->rect.max - nudge * k};
      EXPECT_GE(p.x, home.min.x) << when;
      EXPECT_LE(p.x, home.max.x) << when;
      EXPECT_NEAR(home.min.y, p.y + 6 * k, 1.0f) << when;
      EXPECT_LE(std::abs(nudge.x), 60.0f) << when;
      EXPECT_LE(std::abs(nudge.y), 60.0f) << when;
      ++placed;
    }

    size_t lastLabel = 0, firstInterface = layout.nodes().size();
    std::vector<const gl::UiNode*> labelNodes, interface;
    for (size_t i = 0; i < layout.nodes().size(); ++i) {
      const gl::UiNode& n = layout.nodes()[i];
      if (!Visible(n)) continue;
      if (LabelOf(n.object)) {
        labelNodes.push_back(&n);
        lastLabel = i;
      } else {
        interface.push_back(&n);
        firstInterface = std::min(firstInterface, i);
      }
    }
    ASSERT_FALSE(interface.empty()) << when;
    if (!labelNodes.empty()) {
      EXPECT_LT(lastLabel, firstInterface) << when << ": a label is drawn over the HUD";
    }
    for (const gl::UiNode* l : labelNodes)
      for (const gl::UiNode* h : interface)
        EXPECT_FALSE(Overlap(l->rect, h->rect))
            << when << " at " << screen.x << "x" << screen.y << ": the label part " << l->object->name()
            << " of " << LabelOf(l->object)->name() << " meets " << h->object->name();
    labelsSeen += static_cast<int>(labelNodes.size());
    botLabelsPlaced += placed;
  }
  int labelsSeen = 0, botLabelsPlaced = 0;
};

TEST_F(ScreenLayoutTest, ShopMoreCoinButtonIsDrawnInsideTheCoinPanelAndTheScreen) {
  Boot();
  Click("BtnShop");
  Step(2);
  GameObject* button = Named("MoreCoinButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->activeInHierarchy());
  GameObject* panel = button->parent();
  for (Vec2 screen : kLandscape) {
    engine->SetScreenSize(screen);
    layout.Build(*engine, screen);
    const gl::UiNode* b = Node(button);
    const gl::UiNode* p = Node(panel);
    ASSERT_TRUE(b && p);
    const gl::UiRect whole{{0, 0}, screen};
    EXPECT_TRUE(Inside(b->rect, whole)) << screen.x << "x" << screen.y << ": right edge " << b->rect.max.x;
    EXPECT_TRUE(Inside(p->rect, whole)) << screen.x << "x" << screen.y;
    EXPECT_TRUE(Inside(b->rect, p->rect))
        << screen.x << "x" << screen.y << ": the button leaves the coin panel";
    EXPECT_EQ(layout.ButtonAt(b->rect.center()), button->GetComponent<Button>());
    // The balance text and the button do not share pixels.
    const gl::UiNode* value = Node(panel->FindInChildren("Value"));
    ASSERT_NE(value, nullptr);
    EXPECT_FALSE(Overlap(value->rect, b->rect));
  }
  // The button's icon is real art, not a blank pill.
  const Image* icon = button->GetChild(0)->GetComponent<Image>();
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(art::SpriteTexture(icon->sprite.name), nullptr) << icon->sprite.name;
}

TEST_F(ScreenLayoutTest, EverySpriteTheShopAndTheLobbyNameIsDrawn) {
  Boot();
  Click("BtnShop");
  Step(2);
  std::vector<std::string> missing;
  auto walk = [&](auto&& self, GameObject* o) -> void {
    if (auto* image = o->GetComponent<Image>(); image && !image->sprite.name.empty())
      if (image->sprite.name.rfind("flag_", 0) != 0 && !art::SpriteTexture(image->sprite.name))
        missing.push_back(o->name() + ": " + image->sprite.name);
    for (int i = 0; i < o->childCount(); ++i) self(self, o->GetChild(i));
  };
  for (int r = 0; r < gameScene()->rootCount(); ++r) walk(walk, gameScene()->root(r));
  EXPECT_TRUE(missing.empty()) << missing.front();
}

TEST(SpriteLibrary, AMissingSpriteIsLoggedOnceHoweverOftenItIsAsked) {
  LogCapture log;
  for (int frame = 0; frame < 100; ++frame) {
    EXPECT_EQ(art::LoadSprite("icon_never_drawn", nullptr), nullptr);
    EXPECT_EQ(art::LoadSprite("icon_never_drawn_either", nullptr), nullptr);
  }
  EXPECT_EQ(log.Count("sprites: no sprite named 'icon_never_drawn'"), 1);
  EXPECT_EQ(log.Count("sprites: no sprite named 'icon_never_drawn_either'"), 1);
  EXPECT_NE(art::LoadSprite("icon_plus", nullptr), nullptr);
}

TEST_F(ScreenLayoutTest, LobbyLabelsStayUnderAndClearOfTheTitleFieldAndButtons) {
  Boot();
  RunSeconds(1.0f);
  for (int shot = 0; shot < 6; ++shot) {
    for (Vec2 screen : kLandscape) ExpectLabelsClearOfTheInterface(screen, "lobby");
    RunSeconds(0.5f);
  }
  Click("BtnSetting");
  RunSeconds(0.5f);
  for (int shot = 0; shot < 4; ++shot) {
    for (Vec2 screen : kLandscape) ExpectLabelsClearOfTheInterface(screen, "settings open");
    RunSeconds(0.5f);
  }
  EXPECT_GT(botLabelsPlaced, 40) << "the demo fight shows its labels";
}

TEST_F(ScreenLayoutTest, MatchLabelsStayClearOfTheCountersAndTheSkillButton) {
  StartMatch();
  for (int shot = 0; shot < 8; ++shot) {
    for (Vec2 screen : kLandscape) ExpectLabelsClearOfTheInterface(screen, "match");
    RunSeconds(0.5f);
  }
  EXPECT_GT(labelsSeen, 100);
}

TEST_F(ScreenLayoutTest, ThePlayersPlateStandsByTheBotsRuleOverItsPoint) {
  // A plate's name starts the same way from the point it follows, the player's as a
  // bot's: the body's corner at the same offset from the projected point (a bot's plate
  // but for the nudge that keeps it clear of the others; the player's is never nudged),
  // and the name with its flag stands centred over it.
  StartMatch();
  Camera* camera = labels::FindCamera(*gameScene());
  ASSERT_NE(camera, nullptr);
  GameObject* plate = Named("PlayerName");
  ASSERT_NE(plate, nullptr);
  for (Vec2 screen : kLandscape) {
    engine->SetScreenSize(screen);
    Step();
    layout.Build(*engine, screen);
    const std::string when =
        std::to_string(static_cast<int>(screen.x)) + "x" + std::to_string(static_cast<int>(screen.y));
    const float k = Canvas::ScaleFor(screen, {960, 540});
    const gl::UiNode* body = Node(plate->GetChild(0));
    ASSERT_NE(body, nullptr) << when << ": the player's plate is not drawn";
    const Vec3 p = camera->WorldToScreenPoint(controller()->Player->position() + Vec3(0, 0.5f, 0), screen);
    const Vec2 playerOffset = body->rect.min - Vec2(p);
    EXPECT_EQ(plate->GetChild(0)->GetComponent<FloatingLabel>()->nudge, Vec2(0, 0)) << when;
    int bots = 0;
    for (int i = 0; i < manager().enemyName->childCount(); ++i) {
      auto* label = manager().enemyName->GetChild(i)->GetComponent<EnemyName>();
      if (!label->gameObject().activeSelf() || !label->enemyTarget ||
          !label->enemyTarget->activeInHierarchy())
        continue;
      const gl::UiNode* botBody = Node(label->gameObject().GetChild(0));
      if (!botBody) continue;
      const Vec3 q = camera->WorldToScreenPoint(label->enemyTarget->position(), screen);
      const Vec2 botOffset = botBody->rect.min - label->GetComponent<FloatingLabel>()->nudge * k - Vec2(q);
      EXPECT_NEAR(playerOffset.x, botOffset.x, 0.5f)
          << when << ": the player's plate is off by " << playerOffset.x - botOffset.x << " px";
      EXPECT_NEAR(playerOffset.y, botOffset.y, 0.5f) << when;
      ++bots;
    }
    EXPECT_GT(bots, 0) << when;
    const gl::UiNode* flag = Node(plate->GetChild(0)->GetChild(0));
    ASSERT_NE(flag, nullptr) << when;
    EXPECT_NEAR((flag->rect.min.x + body->rect.max.x) * 0.5f, p.x, 0.5f)
        << when << ": the plate is off centre";
    EXPECT_NEAR(playerOffset.y, 6 * k, 0.5f) << when;
  }
}

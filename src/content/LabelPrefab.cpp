#include "content/LabelPrefab.h"

#include "hud/EnemyName.h"
#include "hud/GenarateEnemyName.h"
#include "hud/PlayerName.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace {
const Vec4 kBotNameColor{1.0f, 1.0f, 1.0f, 1.0f};
const Vec4 kPlayerNameColor{1.0f, 0.86f, 0.3f, 1.0f};
const Vec4 kOutline{0.1f, 0.1f, 0.16f, 0.85f};
// The bot's skill gauge is the skill button in small, filling up from below: greyed
// while the skill cools down, the whole badge lit once the bot may dash.
const Vec4 kGaugeCooling{0.5f, 0.52f, 0.6f, 0.8f};
constexpr float kFlagWidth = 24, kFlagGap = 2;

// Name text just above the point its element is placed at, with the flag before it; the
// text is as wide as the name, so the pair stands centred over the point.
void AddNameBody(GameObject& parent, const Vec4& color, Vec2 anchor, bool onScreen) {
  GameObject* body = parent.CreateChild("Name");
  auto* text = body->AddComponent<Text>();
  text->anchor = anchor;
  text->screenPosition = onScreen;
  text->align = TextAlign::Center;
  text->pivot = {0.5f, 0.0f};
  text->position = {(kFlagWidth + kFlagGap) * 0.5f, 6};
  text->size = {140, 24}; // a longer name is cut with dots
  text->fitToLine = true;
  text->fontSize = 18;
  text->bold = true;
  text->color = color;
  text->outlineColor = kOutline;

  GameObject* flag = body->CreateChild("Flag");
  auto* image = flag->AddComponent<Image>();
  image->anchor = {0.0f, 0.5f};
  image->pivot = {1.0f, 0.5f};
  image->position = {-kFlagGap, 0};
  image->size = {kFlagWidth, 18}; // the flags are 4:3
}

void Stretch(GameObject& object) {
  auto* panel = object.AddComponent<UiPanel>();
  panel->stretch = true;
}
} // namespace

std::unique_ptr<GameObject> MakeEnemyNameLabel() {
  auto label = std::make_unique<GameObject>("EnemyName");
  auto* element = label->AddComponent<UiPanel>();
  element->screenPosition = true; // placed at its bot's projected anchor
  element->size = {0, 0};
  label->AddComponent<FloatingLabel>(); // kept clear of the other plates
  label->AddComponent<EnemyName>();
  AddNameBody(*label, kBotNameColor, {0.5f, 0.5f}, false);

  GameObject* gauge = label->CreateChild("SkillGauge");
  auto* image = gauge->AddComponent<Image>();
  image->sprite = Sprite{"badge_skill"};
  image->pivot = {0.5f, 1.0f}; // under the name, over the cat's head
  image->position = {0, 9};
  image->size = {20, 20};
  image->fillMethod = FillMethod::Vertical;
  image->fillAmount = 1.0f;
  image->unfilledColor = kGaugeCooling;
  return label;
}

std::unique_ptr<GameObject> MakeEnemyNameHolder() {
  auto holder = std::make_unique<GameObject>("EnemyNames");
  Stretch(*holder);
  holder->AddComponent<GenarateEnemyName>()->EnemyNameTemplate = MakeEnemyNameLabel;
  return holder;
}

std::unique_ptr<GameObject> MakePlayerNameLabel() {
  auto label = std::make_unique<GameObject>("PlayerName");
  Stretch(*label);
  label->AddComponent<PlayerName>();
  AddNameBody(*label, kPlayerNameColor, {0.0f, 0.0f}, true);
  // The player's own plate keeps its place and draws over every bot's.
  label->GetChild(0)->AddComponent<FloatingLabel>()->rank = 1;
  return label;
}

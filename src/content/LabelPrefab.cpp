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
const Vec4 kGaugeColor{0.45f, 0.85f, 1.0f, 1.0f};

// Name text just above the point its element is placed at, flag to its left.
void AddNameBody(GameObject& parent, const Vec4& color, Vec2 anchor, bool onScreen) {
  GameObject* body = parent.CreateChild("Name");
  auto* text = body->AddComponent<Text>();
  text->anchor = anchor;
  text->screenPosition = onScreen;
  // Left-aligned a little left of the anchor, with the flag just before it, so the
  // pair sits about centred over the cat for names of usual length.
  text->align = TextAlign::Left;
  text->pivot = {0.0f, 0.0f};
  text->position = {-34, 6};
  text->size = {140, 24};
  text->fontSize = 18;
  text->bold = true;
  text->color = color;
  text->outlineColor = kOutline;

  GameObject* flag = body->CreateChild("Flag");
  auto* image = flag->AddComponent<Image>();
  image->anchor = {0.0f, 0.5f};
  image->pivot = {1.0f, 0.5f};
  image->position = {-2, 0};
  image->size = {24, 18}; // the flags are 4:3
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
  label->AddComponent<EnemyName>();
  AddNameBody(*label, kBotNameColor, {0.5f, 0.5f}, false);

  GameObject* gauge = label->CreateChild("SkillGauge");
  auto* image = gauge->AddComponent<Image>();
  image->pivot = {0.5f, 0.0f};
  image->position = {0, 0};
  image->size = {48, 5};
  image->fillMethod = FillMethod::Horizontal;
  image->fillAmount = 1.0f;
  image->cornerRadius = 2.5f;
  image->color = kGaugeColor;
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
  return label;
}

// The real game scene on a phone held sideways with a notch at one side and the
// gesture bar along the bottom: every button a player can press, in the lobby, the
// shop (with Unlock showing) and a match, lies inside the safe area and takes the
// press there.
#include "MatchFixture.h"

#include "platform/gl/UiLayout.h"
#include "shop/ShopController.h"

#include <set>
#include <string>

namespace {

const Vec2 kPhone{2401, 1081}; // 915 x 412 CSS pixels at 2.625
// 48 CSS pixels of notch, 24 of gesture bar, 24 on the far side (its rounded corners).
const gl::UiInsets kNotchLeft{126, 0, 63, 63};
const gl::UiInsets kNotchRight{63, 0, 126, 63};

class SafeAreaTest : public MatchFixture {
protected:
  gl::UiLayout layout;

  // The names of the pressable buttons on screen, each checked against the safe area.
  std::set<std::string> ButtonsInside(const gl::UiInsets& insets, const std::string& when) {
    engine->SetScreenSize(kPhone);
    layout.Build(*engine, kPhone, insets);
    const gl::UiRect safe{{insets.left, insets.bottom}, {kPhone.x - insets.right, kPhone.y - insets.top}};
    std::set<std::string> seen;
    for (const gl::UiNode& n : layout.nodes()) {
      auto* button = n.object->GetComponent<Button>();
      if (!button || n.label || n.alpha <= 0.01f || !button->isActiveAndEnabled() || !button->interactable)
        continue;
      // A panel slid out of view parks its buttons wholly off the screen.
      if (n.rect.max.x <= 0 || n.rect.max.y <= 0 || n.rect.min.x >= kPhone.x || n.rect.min.y >= kPhone.y)
        continue;
      const std::string& name = n.object->name();
      seen.insert(name);
      EXPECT_GE(n.rect.min.x, safe.min.x - 0.5f) << when << ": " << name << " under the left inset";
      EXPECT_GE(n.rect.min.y, safe.min.y - 0.5f) << when << ": " << name << " on the gesture bar";
      EXPECT_LE(n.rect.max.x, safe.max.x + 0.5f) << when << ": " << name << " under the right inset";
      EXPECT_LE(n.rect.max.y, safe.max.y + 0.5f) << when << ": " << name << " under the top inset";
    }
    return seen;
  }
  void ExpectAll(const std::set<std::string>& seen, std::initializer_list<const char*> names,
                 const std::string& when) {
    for (const char* name : names) EXPECT_TRUE(seen.count(name)) << when << ": no " << name << " on screen";
  }
};

TEST_F(SafeAreaTest, EveryButtonOfTheLobbyTheShopAndTheMatchIsInsideTheSafeArea) {
  engine->store().SetString("guide", "guided");
  Boot();
  RunSeconds(1.0f);
  for (const auto& insets : {kNotchLeft, kNotchRight})
    ExpectAll(ButtonsInside(insets, "lobby"), {"BtnStart", "BtnRate", "BtnShop", "BtnSetting"}, "lobby");

  Click("BtnShop");
  RunSeconds(1.0f);
  ShopController* shop = controller()->shopController->GetComponent<ShopController>();
  ASSERT_NE(shop, nullptr);
  engine->QueueClick(shop->listItemObj[0][1]->GetComponent<Button>()); // try on a locked hat
  RunSeconds(0.5f);
  ASSERT_TRUE(shop->btnUnlock->activeInHierarchy());
  for (const auto& insets : {kNotchLeft, kNotchRight})
    ExpectAll(ButtonsInside(insets, "shop"), {"UnlockButton", "CloseButton", "Prev", "Next"}, "shop");
  // The press lands on Unlock where it is drawn, above the gesture bar.
  ButtonsInside(kNotchLeft, "shop");
  for (const gl::UiNode& n : layout.nodes()) {
    if (n.object == shop->btnUnlock) {
      EXPECT_EQ(layout.ButtonAt(n.rect.center()), shop->btnUnlock->GetComponent<Button>());
    }
  }
  Click("CloseButton");
  RunSeconds(1.0f);

  Click("BtnStart");
  RunSeconds(1.5f);
  ASSERT_TRUE(controller()->isPLay);
  for (const auto& insets : {kNotchLeft, kNotchRight})
    ExpectAll(ButtonsInside(insets, "match"), {"BtnSkill"}, "match");
}

} // namespace

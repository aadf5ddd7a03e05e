// Panels that cover others, met as a player meets them: mouse presses in window
// pixels and the d-pad go in through the window's event path, into the real game
// scene laid out as the window lays it out. A tap on the reward dialog's card or on
// the guide's shade reaches nothing under it, and the d-pad focus never lands on a
// button such a panel covers.
#include "MatchFixture.h"

#include "platform/gl/UiLayout.h"
#include "platform/sdl/SdlInput.h"
#include "shop/ShopController.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace {

class CoveringPanels : public MatchFixture {
protected:
  void Start() {
    Boot();
    input_ = std::make_unique<sdl::SdlInput>(*engine);
    WindowFrames(1);
  }

  // A frame as the window runs it: the layout of the last frame answers the input.
  void WindowFrames(int n) {
    for (int i = 0; i < n; ++i) {
      input_->EndPoll();
      Step();
      layout_.Build(*engine, engine->screenSize());
    }
  }

  // A mouse event at a screen pixel (y up), sent as SDL reports it (y down).
  void Mouse(Uint32 type, Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(screen.x), y = static_cast<int>(engine->screenSize().y - screen.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
  }
  void Tap(Vec2 screen) {
    Mouse(SDL_MOUSEBUTTONDOWN, screen);
    Mouse(SDL_MOUSEBUTTONUP, screen);
    WindowFrames(1);
  }
  void Pad(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
  }

  const gl::UiNode* Node(const GameObject* o) const {
    for (const auto& n : layout_.nodes())
      if (n.object == o) return &n;
    return nullptr;
  }
  Vec2 CentreOf(const std::string& name) const {
    const gl::UiNode* n = Node(Named(name));
    EXPECT_NE(n, nullptr) << name << " is not on screen";
    return n ? n->rect.center() : Vec2(-1);
  }
  static bool Under(const GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
      if (o == root) return true;
    return false;
  }

  // Walks the d-pad focus round the screen; every button it lands on must stand clear
  // of `cover` unless it belongs to it. Returns the names of the buttons it reached.
  std::string WalkTheFocus(const GameObject* cover) {
    const Uint8 walk[] = {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                          SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_UP};
    const gl::UiNode* coverNode = Node(cover);
    std::string reached;
    for (int i = 0; i < 40 && coverNode; ++i) {
      Pad(walk[(i / 3) % 4]);
      Button* focused = input_->focusedButton(layout_, engine->screenSize());
      if (!focused) continue;
      const gl::UiNode* node = Node(&focused->gameObject());
      if (reached.find(focused->gameObject().name()) == std::string::npos)
        reached += focused->gameObject().name() + " ";
      if (!node || Under(&focused->gameObject(), cover)) continue;
      EXPECT_FALSE(coverNode->rect.Contains(node->rect.center()))
          << "the d-pad focused " << focused->gameObject().name() << ", which the panel covers";
    }
    return reached;
  }

  std::unique_ptr<sdl::SdlInput> input_;
  gl::UiLayout layout_;
};

TEST_F(CoveringPanels, ATapOnTheRewardCardPressesNoShopItemUnderIt) {
  Start();
  Tap(CentreOf("BtnShop"));
  WindowFrames(1);
  ASSERT_TRUE(controller()->shopController->activeInHierarchy());
  Tap(CentreOf("MoreCoinButton"));
  WindowFrames(1);
  GameObject* dialog = controller()->dialogMoreCoin;
  ASSERT_TRUE(dialog->activeInHierarchy());
  auto* shop = controller()->shopController->GetComponent<ShopController>();
  ASSERT_NE(shop, nullptr);

  // 24 x 12 points over the card, but for its own YES and NO.
  const gl::UiNode* card = Node(dialog);
  ASSERT_NE(card, nullptr);
  int tapped = 0, pressedItems = 0;
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 24; ++column) {
      const Vec2 p = card->rect.min + card->rect.size() * Vec2((column + 0.5f) / 24, (row + 0.5f) / 12);
      const gl::UiNode* hit = layout_.HitTest(p);
      if (hit && hit->object->GetComponent<Button>() && Under(hit->object, dialog)) continue;
      Tap(p);
      ++tapped;
      if (shop->btnUnlock->activeSelf()) {
        ++pressedItems;
        shop->OnOpenShop(); // forget the try-on, so the next point counts on its own
      }
      ASSERT_TRUE(dialog->activeInHierarchy()) << "a tap on the card closed the dialog";
    }
  EXPECT_GT(tapped, 200);
  EXPECT_EQ(pressedItems, 0) << "taps on the reward card pressed a shop item under it";

  const std::string reached = WalkTheFocus(dialog);
  EXPECT_TRUE(reached.find("BtnConfirm") != std::string::npos ||
              reached.find("BtnCancel") != std::string::npos)
      << "the d-pad never reached the dialog's own buttons: " << reached;
}

TEST_F(CoveringPanels, TheGuideTakesEveryTapOnItsShade) {
  Start();
  Tap(CentreOf("BtnStart"));
  GameObject* guide = controller()->guideCanvas;
  ASSERT_TRUE(guide->activeInHierarchy()) << "a first match opens with the guide";
  // The skill button shows under the shade; a press on it neither sinks it in nor
  // starts a drag.
  GameObject* skill = Named("BtnSkill");
  ASSERT_TRUE(skill->activeInHierarchy());
  const gl::UiRect before = Node(skill)->rect;
  Mouse(SDL_MOUSEBUTTONDOWN, before.center());
  WindowFrames(1);
  EXPECT_EQ(Node(skill)->rect.size(), before.size()) << "the skill button under the shade took the press";
  Mouse(SDL_MOUSEMOTION, before.center() + Vec2(-200, 0));
  EXPECT_FALSE(engine->input().dragging()) << "a press on the shade steered";
  Mouse(SDL_MOUSEBUTTONUP, before.center() + Vec2(-200, 0));
  WindowFrames(1);
  EXPECT_TRUE(guide->activeInHierarchy());

  EXPECT_EQ(WalkTheFocus(guide), "BtnCloseGuide ") << "the d-pad reached a button under the shade";
}

} // namespace

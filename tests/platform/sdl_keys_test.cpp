// Keys and gamepad buttons into engine input: held directions become the drag a
// finger makes, shortcut keys click only a button a mouse could click now, the d-pad
// walks a focus between the buttons on screen.
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SdlKeysTest : public ::testing::Test {
protected:
  Engine engine;
  Button* play = nullptr;
  Button* skill = nullptr;
  Button* shop = nullptr;
  std::vector<DragGesture> drags;
  std::vector<std::string> clicks;
  gl::UiLayout layout;
  sdl::SdlInput input{engine};
  const Vec2 window{960, 540}, drawable{1920, 1080};

  Button* AddButton(GameObject& canvas, const char* name, Vec2 anchor, Vec2 position,
                    ButtonShortcut shortcut) {
    Button* b = canvas.CreateChild(name)->AddComponent<Button>();
    b->anchor = anchor;
    b->position = position;
    b->size = {120, 60};
    b->shortcut = shortcut;
    b->onClick = [this, name] { clicks.emplace_back(name); };
    return b;
  }

  void SetUp() override {
    engine.scenes().Register(0, "Ui", [this](Scene& s) {
      GameObject* canvas = s.CreateRoot("Canvas");
      canvas->AddComponent<Canvas>();
      play = AddButton(*canvas, "Play", {0.5f, 0}, {0, 70}, ButtonShortcut::Play);
      shop = AddButton(*canvas, "Shop", {1, 0}, {-90, 60}, ButtonShortcut::None);
      skill = AddButton(*canvas, "Skill", {1, 0}, {-90, 200}, ButtonShortcut::Skill);
      s.CreateRoot("Move")->AddComponent<DragReceiver>()->onDrag = [this](const DragGesture& g) {
        drags.push_back(g);
      };
    });
    engine.scenes().LoadSceneNow(0);
    Frame();
  }
  void Send(const SDL_Event& e) { input.OnEvent(e, layout, window, drawable); }
  void Key(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    Send(e);
  }
  void Tap(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    Key(key, true, mod);
    Key(key, false, mod);
  }
  void Pad(Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    Send(e);
  }
  void Frame() {
    input.EndPoll();
    engine.Frame(1.0f / 60.0f);
    layout.Build(engine, drawable);
  }
  // The direction of the last drag on screen (y up), from its fixed start.
  Vec2 LastDirection() const { return glm::normalize(drags.back().position - drags.back().startPosition); }
};

struct HeldCase {
  std::string name;
  std::vector<SDL_Keycode> keys;
  Vec2 expected; // on screen, y up
};

TEST_F(SdlKeysTest, HeldKeysDragFromTheScreenCentreTheWayTheyPoint) {
  const float d = 0.70710678f;
  const HeldCase cases[] = {
      {"right", {SDLK_RIGHT}, {1, 0}},
      {"left", {SDLK_LEFT}, {-1, 0}},
      {"up", {SDLK_UP}, {0, 1}},
      {"down", {SDLK_DOWN}, {0, -1}},
      {"d", {SDLK_d}, {1, 0}},
      {"a", {SDLK_a}, {-1, 0}},
      {"w", {SDLK_w}, {0, 1}},
      {"s", {SDLK_s}, {0, -1}},
      {"up+right", {SDLK_UP, SDLK_RIGHT}, {d, d}},
      {"a+s", {SDLK_a, SDLK_s}, {-d, -d}},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    drags.clear();
    for (SDL_Keycode k : c.keys) Key(k, true);
    Frame();
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.back().startPosition, drawable * 0.5f);
    EXPECT_NEAR(LastDirection().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(LastDirection().y, c.expected.y, 1e-4f);
    EXPECT_TRUE(engine.input().dragging());
    for (SDL_Keycode k : c.keys) Key(k, false);
    Frame();
    EXPECT_FALSE(engine.input().dragging()) << "letting go lifts the finger";
  }
}

TEST_F(SdlKeysTest, LettingOneKeyGoTurnsAndLosingTheWindowLetsAllGo) {
  Key(SDLK_UP, true);
  Key(SDLK_LEFT, true);
  Frame();
  Key(SDLK_UP, false);
  Frame();
  EXPECT_NEAR(LastDirection().x, -1.0f, 1e-4f);
  // Opposite keys cancel: no direction, no drag.
  Key(SDLK_RIGHT, true);
  Frame();
  EXPECT_FALSE(engine.input().dragging());
  Key(SDLK_RIGHT, false);
  Key(SDLK_UP, true);
  Frame();
  ASSERT_TRUE(engine.input().dragging());
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(e); // the key up goes to another window
  Frame();
  EXPECT_FALSE(engine.input().dragging());
}

TEST_F(SdlKeysTest, ShortcutKeysClickOnlyAButtonAMouseCouldClick) {
  Tap(SDLK_SPACE);
  Tap(SDLK_RETURN);
  Pad(SDL_CONTROLLER_BUTTON_START);
  Pad(SDL_CONTROLLER_BUTTON_A);
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Skill", "Play", "Play", "Skill"}));

  clicks.clear();
  skill->gameObject().SetActive(false); // the skill button is hidden out of a match
  play->interactable = false;
  Frame();
  Tap(SDLK_SPACE);
  Tap(SDLK_KP_ENTER);
  Frame();
  EXPECT_TRUE(clicks.empty());

  // Slid off the screen (a panel's closed pose), or under another press target.
  skill->gameObject().SetActive(true);
  skill->position = {200, 200};
  play->interactable = true;
  shop->anchor = {0.5f, 0};
  shop->position = {0, 70}; // on top of Play
  Frame();
  Tap(SDLK_SPACE);
  Tap(SDLK_RETURN);
  Frame();
  EXPECT_TRUE(clicks.empty());
}

TEST_F(SdlKeysTest, FullscreenKeysClickNothing) {
  Tap(SDLK_F11);
  EXPECT_TRUE(input.TakeFullscreenToggle());
  EXPECT_FALSE(input.TakeFullscreenToggle()) << "once per press";
  Tap(SDLK_RETURN, KMOD_LALT);
  EXPECT_TRUE(input.TakeFullscreenToggle());
  Frame();
  EXPECT_TRUE(clicks.empty()) << "Alt+Enter is not Enter";
}

TEST_F(SdlKeysTest, TheDpadWalksTheFocusAndAPressesIt) {
  EXPECT_EQ(input.focusedButton(layout, drawable), nullptr);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); // the first press shows the focus on Play
  EXPECT_EQ(input.focusedButton(layout, drawable), play);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(input.focusedButton(layout, drawable), shop);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT); // nothing further right: it stays
  EXPECT_EQ(input.focusedButton(layout, drawable), shop);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(input.focusedButton(layout, drawable), skill);
  Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Pad(SDL_CONTROLLER_BUTTON_A);
  Tap(SDLK_RETURN);
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Shop", "Shop"}));
  // The layout carries the focus for the ring.
  layout.MarkFocus(input.focusedButton(layout, drawable));
  ASSERT_NE(layout.focusNode(), nullptr);
  EXPECT_EQ(layout.focusNode()->object, &shop->gameObject());

  // A focused button that goes away takes the focus with it.
  shop->gameObject().SetActive(false);
  Frame();
  EXPECT_EQ(input.focusedButton(layout, drawable), nullptr);
  clicks.clear();
  Pad(SDL_CONTROLLER_BUTTON_A);
  Frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Skill"}));
}

} // namespace

// Keys and gamepad buttons into engine input: held directions become the drag a
// finger makes, shortcut keys click only a button a mouse could click now, the d-pad
// walks a focus between the buttons on screen.
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui.h"
#include "support/SdlEvents.h"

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

TEST_F(SdlKeysTest, AHeldKeySteersAgainWhenAPointerDragEnds) {
  auto mouse = [&](Uint32 type, int x, int y) { Send(testsupport::MouseEvent(type, x, y)); };
  auto finger = [&](Uint32 type, float x, float y) {
    Send(testsupport::FingerEvent(type, 5, x, y, window.x, window.y));
  };
  const Uint32 downs[] = {SDL_MOUSEBUTTONDOWN, SDL_FINGERDOWN};
  for (const Uint32 down : downs) {
    const bool byMouse = down == SDL_MOUSEBUTTONDOWN;
    SCOPED_TRACE(byMouse ? "mouse" : "finger");
    Key(SDLK_RIGHT, true);
    Frame();
    ASSERT_NEAR(LastDirection().x, 1.0f, 1e-4f);
    // A drag to the left takes over while the key stays down...
    if (byMouse) {
      mouse(SDL_MOUSEBUTTONDOWN, 300, 300);
      mouse(SDL_MOUSEMOTION, 200, 300);
    } else {
      finger(SDL_FINGERDOWN, 300, 300);
      finger(SDL_FINGERMOTION, 200, 300);
    }
    Frame();
    ASSERT_NEAR(LastDirection().x, -1.0f, 1e-4f);
    // ...and once it ends, the key steers again, with no key event in between.
    if (byMouse)
      mouse(SDL_MOUSEBUTTONUP, 200, 300);
    else
      finger(SDL_FINGERUP, 200, 300);
    Frame();
    EXPECT_TRUE(engine.input().dragging()) << "the held key no longer steers";
    EXPECT_EQ(drags.back().startPosition, drawable * 0.5f);
    EXPECT_NEAR(LastDirection().x, 1.0f, 1e-4f);
    Key(SDLK_RIGHT, false);
    Frame();
    EXPECT_FALSE(engine.input().dragging());
  }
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

// Gamepads made by SDL itself, whose events come through SDL's own queue as a
// plugged-in controller's would.
class SdlPadsTest : public SdlKeysTest {
protected:
  struct Pad {
    int index = -1;
    SDL_Joystick* stick = nullptr;
  };
  Pad pads[2];

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SdlKeysTest::SetUp();
    for (Pad& pad : pads) {
      pad.index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_MAX, 0);
      ASSERT_GE(pad.index, 0) << SDL_GetError();
    }
    // Opened by index after both are attached (indices move as devices come and go).
    for (Pad& pad : pads) {
      pad.stick = SDL_JoystickOpen(pad.index);
      ASSERT_NE(pad.stick, nullptr) << SDL_GetError();
    }
    Pump();
    ASSERT_EQ(input.controllerCount(), 2);
  }
  void TearDown() override {
    for (Pad& pad : pads)
      if (pad.stick) Unplug(pad);
    Pump();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Send(e);
  }
  void Lean(Pad& pad, float x, float y) { // stick throw -1..1, y down as the hardware has it
    SDL_JoystickSetVirtualAxis(pad.stick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
    SDL_JoystickSetVirtualAxis(pad.stick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767));
    Pump();
  }
  void Unplug(Pad& pad) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(pad.stick);
    SDL_JoystickClose(pad.stick);
    pad.stick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) {
        ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0);
      }
    }
  }
};

TEST_F(SdlPadsTest, ASecondPadLeavesTheFirstOnesSteeringAlone) {
  Lean(pads[0], 1, 0);
  Frame();
  ASSERT_TRUE(engine.input().dragging());
  ASSERT_NEAR(LastDirection().x, 1.0f, 1e-4f);
  // The second pad's stick twitches at rest, then the pad is unplugged.
  Lean(pads[1], 0.05f, 0.0f);
  Frame();
  EXPECT_TRUE(engine.input().dragging()) << "a resting stick on the second pad stopped the first";
  Unplug(pads[1]);
  Pump();
  Frame();
  EXPECT_EQ(input.controllerCount(), 1);
  EXPECT_TRUE(engine.input().dragging()) << "unplugging the second pad stopped the first one steering";
  EXPECT_NEAR(LastDirection().x, 1.0f, 1e-4f);
  // The first one turns on as before, and its own unplugging lets go.
  Lean(pads[0], 0, -1);
  Frame();
  EXPECT_NEAR(LastDirection().y, 1.0f, 1e-4f);
  Unplug(pads[0]);
  Pump();
  Frame();
  EXPECT_EQ(input.controllerCount(), 0);
  EXPECT_FALSE(engine.input().dragging());
}

} // namespace

// Steering as the player sees it: a mouse drag in window pixels, held keys and a
// (virtual) gamepad's stick go in through the window's event path, and the cat's run
// is read back through the game camera's projection, the way the picture and the
// name labels place it.
#include "MatchFixture.h"

#include "combatants/PlayerMovement.h"
#include "platform/gl/UiLayout.h"
#include "platform/render.h"
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <cmath>
#include <string>

namespace {

class SteeringOnScreen : public MatchFixture {
protected:
  void SetUp() override {
    MatchFixture::SetUp();
    StartMatch();
    camera_ = controller()->cameraObj->GetComponent<Camera>();
    ASSERT_NE(camera_, nullptr);
    input_ = std::make_unique<sdl::SdlInput>(*engine);
    layout_.Build(*engine, engine->screenSize());
  }

  // Window pixels: origin top left, y down, as SDL reports the mouse.
  void Mouse(Uint32 type, Vec2 window) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(window.x);
      e.motion.y = static_cast<int>(window.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(window.x);
      e.button.y = static_cast<int>(window.y);
    }
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
  }

  void Send(const SDL_Event& e) { input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize()); }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    Send(e);
  }
  // A frame as the window runs it: the layout of the last frame answers the input.
  void WindowFrame() {
    input_->EndPoll();
    Step();
    layout_.Build(*engine, engine->screenSize());
  }

  // The cat's run on screen over 20 frames it runs on its own (a bump from a bot
  // sends it reeling off its heading: those frames do not count).
  Vec2 RunOnScreen(int& runFrames) {
    Vec2 run{0, 0};
    runFrames = 0;
    for (int frame = 0; frame < 120 && runFrames < 20; ++frame) {
      const Vec3 from = player().position();
      const bool wasFree = movement().playerState == PlayerState::NORMAL;
      Step();
      if (!wasFree || movement().playerState != PlayerState::NORMAL) continue;
      run += OnScreen(player().position()) - OnScreen(from);
      ++runFrames;
    }
    return run;
  }
  static void ExpectAlong(Vec2 run, int runFrames, Vec2 expected) {
    ASSERT_EQ(runFrames, 20) << "the cat was bumped all along";
    const float along = glm::dot(run, expected);
    const float across = std::abs(glm::dot(run, Vec2(-expected.y, expected.x)));
    EXPECT_GT(along, 10.0f) << "screen run (" << run.x << ", " << run.y << ")";
    EXPECT_LT(across, along * 0.5f) << "screen run (" << run.x << ", " << run.y << ")";
  }

  GameObject& player() const { return *controller()->Player; }
  PlayerMovement& movement() const { return *player().GetComponent<PlayerMovement>(); }
  Vec2 OnScreen(const Vec3& world) const {
    const Vec3 p = camera_->WorldToScreenPoint(world, engine->screenSize());
    return {p.x, p.y};
  }

  Camera* camera_ = nullptr;
  std::unique_ptr<sdl::SdlInput> input_;
  gl::UiLayout layout_;
};

struct DragCase {
  std::string name;
  Vec2 drag;     // window pixels, y down
  Vec2 expected; // direction on screen, y up
};

TEST_F(SteeringOnScreen, TheCatRunsTheWayTheFingerDrags) {
  // A press in an empty part of the picture (below the player, clear of the HUD).
  const Vec2 press = engine->screenSize() * Vec2(0.35f, 0.75f);
  const DragCase cases[] = {
      {"right", {200, 0}, {1, 0}},
      {"left", {-200, 0}, {-1, 0}},
      {"up", {0, -200}, {0, 1}},
      {"down", {0, 200}, {0, -1}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mouse(SDL_MOUSEBUTTONDOWN, press);
    Mouse(SDL_MOUSEMOTION, press + c.drag);
    Step(); // the heading turns at once
    int runFrames = 0;
    const Vec2 run = RunOnScreen(runFrames); // both ends through the same camera
    Mouse(SDL_MOUSEBUTTONUP, press + c.drag);
    ExpectAlong(run, runFrames, c.expected);
  }
}

struct KeyCase {
  SDL_Keycode key;
  Vec2 expected; // direction on screen, y up
};

TEST_F(SteeringOnScreen, TheCatRunsTheWayTheKeysPoint) {
  // (WASD make the same drags as the arrows: see the window input's own tests.)
  const KeyCase cases[] = {
      {SDLK_RIGHT, {1, 0}}, {SDLK_LEFT, {-1, 0}}, {SDLK_UP, {0, 1}}, {SDLK_DOWN, {0, -1}}};
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    Key(c.key, true);
    WindowFrame(); // the heading turns at once
    int runFrames = 0;
    const Vec2 run = RunOnScreen(runFrames);
    Key(c.key, false);
    WindowFrame();
    ExpectAlong(run, runFrames, c.expected);
  }
}

// A gamepad made by SDL itself: its events come through SDL's own queue, as a
// plugged-in controller's would.
class PadOnScreen : public SteeringOnScreen {
protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SteeringOnScreen::SetUp();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    index_ = index;
    stick_ = SDL_JoystickOpen(index);
    ASSERT_NE(stick_, nullptr);
    Pump(); // the hot-plug event opens it
    ASSERT_EQ(input_->controllerCount(), 1);
  }
  void TearDown() override {
    if (stick_) SDL_JoystickClose(stick_);
    input_.reset();
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SteeringOnScreen::TearDown();
  }
  void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Send(e);
  }
  void Lean(float x, float y) { // stick throw -1..1, y down as the hardware has it
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x * 32767));
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y * 32767));
    Pump();
  }
  void Tap(SDL_GameControllerButton button) {
    SDL_JoystickSetVirtualButton(stick_, button, 1);
    Pump();
    SDL_JoystickSetVirtualButton(stick_, button, 0);
    Pump();
  }

  SDL_Joystick* stick_ = nullptr;
  int index_ = -1;
};

TEST_F(PadOnScreen, TheCatRunsTheWayTheStickLeans) {
  struct StickCase {
    std::string name;
    Vec2 lean;     // stick throw, y down
    Vec2 expected; // screen, y up
  };
  const StickCase cases[] = {{"right", {1, 0}, {1, 0}},
                             {"left", {-1, 0}, {-1, 0}},
                             {"up", {0, -1}, {0, 1}},
                             {"down", {0, 1}, {0, -1}}};
  for (const StickCase& c : cases) {
    SCOPED_TRACE(c.name);
    Lean(c.lean.x, c.lean.y);
    WindowFrame();
    int runFrames = 0;
    const Vec2 run = RunOnScreen(runFrames);
    Lean(0, 0);
    WindowFrame();
    EXPECT_FALSE(engine->input().dragging()) << "the stick let go lifts the finger";
    ExpectAlong(run, runFrames, c.expected);
  }
  // A stick resting a little off centre does not steer.
  Lean(0.1f, -0.1f);
  WindowFrame();
  EXPECT_FALSE(engine->input().dragging());
}

TEST_F(PadOnScreen, AFiresTheSkillOnceItIsReady) {
  Tap(SDL_CONTROLLER_BUTTON_A);
  WindowFrame();
  EXPECT_FALSE(playerRecord().activeSkill) << "the gauge has not run yet";
  controller()->waitTimeSkillActive = controller()->maxTimeWaitActiveSkill;
  WindowFrame();
  Tap(SDL_CONTROLLER_BUTTON_A);
  WindowFrame();
  EXPECT_TRUE(playerRecord().activeSkill);
}

TEST_F(PadOnScreen, UnpluggingLetsGoOfTheStick) {
  Lean(1, 0);
  WindowFrame();
  ASSERT_TRUE(engine->input().dragging());
  SDL_JoystickClose(stick_);
  stick_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0);
  index_ = -1;
  Pump();
  WindowFrame();
  EXPECT_EQ(input_->controllerCount(), 0);
  EXPECT_FALSE(engine->input().dragging());
}

// The whole way in by keys alone: Enter through the guide into a match, Space for
// the skill; the clicks are the buttons' own, so hidden buttons take none.
class KeysPlay : public MatchFixture {
protected:
  void Tap(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
    e.type = SDL_KEYUP;
    input_->OnEvent(e, layout_, engine->screenSize(), engine->screenSize());
  }
  void WindowFrames(int n) {
    for (int i = 0; i < n; ++i) {
      input_->EndPoll();
      Step();
      layout_.Build(*engine, engine->screenSize());
    }
  }
  std::unique_ptr<sdl::SdlInput> input_;
  gl::UiLayout layout_;
};

TEST_F(KeysPlay, EnterPlaysThroughTheGuideAndSpaceFiresTheSkill) {
  Boot();
  input_ = std::make_unique<sdl::SdlInput>(*engine);
  WindowFrames(1);
  Tap(SDLK_SPACE); // no skill button in the lobby
  WindowFrames(1);
  EXPECT_FALSE(controller()->guideCanvas->activeSelf());
  Tap(SDLK_RETURN);
  WindowFrames(1);
  ASSERT_TRUE(controller()->guideCanvas->activeSelf()) << "a first match opens with the guide";
  Tap(SDLK_RETURN);
  WindowFrames(70);
  ASSERT_FALSE(controller()->guideCanvas->activeSelf());
  ASSERT_TRUE(controller()->isPLay);
  controller()->waitTimeSkillActive = controller()->maxTimeWaitActiveSkill;
  WindowFrames(1);
  Tap(SDLK_SPACE);
  WindowFrames(1);
  EXPECT_TRUE(playerRecord().activeSkill);
  Tap(SDLK_RETURN); // the play buttons are hidden in a match: nothing to press
  WindowFrames(1);
  EXPECT_TRUE(controller()->isPLay);
  EXPECT_FALSE(controller()->isGameOver);
}

TEST_F(KeysPlay, TheDpadReachesTheShopAndItsButtons) {
  Boot();
  input_ = std::make_unique<sdl::SdlInput>(*engine);
  WindowFrames(1);
  const Vec2 screen = engine->screenSize();
  auto pad = [&](Uint8 button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    input_->OnEvent(e, layout_, screen, screen);
  };
  auto focusName = [&]() -> std::string {
    Button* b = input_->focusedButton(layout_, screen);
    return b ? b->gameObject().name() : "";
  };
  pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(focusName(), "BtnStart") << "the first press shows the focus on PLAY";
  for (int i = 0; i < 4 && focusName() != "BtnShop"; ++i) pad(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  ASSERT_EQ(focusName(), "BtnShop");
  pad(SDL_CONTROLLER_BUTTON_A);
  WindowFrames(2);
  ASSERT_TRUE(controller()->shopController->activeInHierarchy());
  EXPECT_EQ(focusName(), "") << "the lobby's button went with the lobby";
  // In the shop the d-pad finds the shop's own buttons.
  pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Button* inShop = input_->focusedButton(layout_, screen);
  ASSERT_NE(inShop, nullptr);
  bool underShop = false;
  for (const GameObject* o = &inShop->gameObject(); o; o = o->parent())
    underShop = underShop || o == controller()->shopController;
  EXPECT_TRUE(underShop) << focusName();
}

} // namespace

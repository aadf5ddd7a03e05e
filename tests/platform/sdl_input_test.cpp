// Window events into engine input: drags, UI presses, text editing, back, pause.
#include "platform/engine.h"
#include "platform/gl/UiLayout.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui.h"
#include "support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class Recorder : public Behaviour {
public:
  std::vector<bool> pauses;
  void OnAppPause(bool paused) override { pauses.push_back(paused); }
};

class SdlInputTest : public ::testing::Test {
protected:
  Engine engine;
  Button* button = nullptr;
  InputField* field = nullptr;
  DragReceiver* receiver = nullptr;
  Recorder* recorder = nullptr;
  std::vector<DragGesture> drags;
  int clicks = 0;
  std::vector<std::string> edits;
  gl::UiLayout layout;
  sdl::SdlInput input{engine};
  const Vec2 window{960, 540}, drawable{1920, 1080}; // a high-DPI window

  void SetUp() override {
    engine.scenes().Register(0, "Ui", [this](Scene& s) {
      GameObject* canvas = s.CreateRoot("Canvas");
      canvas->AddComponent<Canvas>();
      button = canvas->CreateChild("Button")->AddComponent<Button>();
      button->anchor = {0, 0};
      button->position = {100, 100};
      button->size = {100, 100};
      button->onClick = [this] { ++clicks; };
      field = canvas->CreateChild("Field")->AddComponent<InputField>();
      field->anchor = {1, 1};
      field->position = {-100, -50};
      field->size = {160, 40};
      field->characterLimit = 4;
      field->onValueChanged = [this](const std::string& t) { edits.push_back(t); };
      GameObject* move = s.CreateRoot("Move");
      receiver = move->AddComponent<DragReceiver>();
      receiver->onDrag = [this](const DragGesture& g) { drags.push_back(g); };
      recorder = move->AddComponent<Recorder>();
    });
    engine.scenes().LoadSceneNow(0);
    layout.Build(engine, drawable);
  }
  void Send(SDL_Event e) { input.OnEvent(e, layout, window, drawable); }
  void Mouse(Uint32 type, int x, int y) { Send(testsupport::MouseEvent(type, x, y)); }

  // A finger at a point given in window coordinates (SDL reports it normalised).
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    Send(testsupport::FingerEvent(type, id, x, y, window.x, window.y));
  }

  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Send(e);
  }
  void Typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    Send(e);
  }
  void Frame() {
    input.EndPoll();
    engine.Frame(1.0f / 60.0f);
  }
};

TEST_F(SdlInputTest, MouseDragIsInDrawablePixelsWithYUp) {
  Mouse(SDL_MOUSEBUTTONDOWN, 480, 270);
  Frame();
  Mouse(SDL_MOUSEMOTION, 500, 200);
  Frame();
  ASSERT_GE(drags.size(), 2u);
  EXPECT_EQ(drags.back().startPosition, Vec2(960, 540));
  EXPECT_EQ(drags.back().position, Vec2(1000, 680));
  Mouse(SDL_MOUSEBUTTONUP, 500, 200);
  Frame();
  EXPECT_FALSE(engine.input().dragging());
}

TEST_F(SdlInputTest, TheFirstFingerOutsideTheButtonsSteersAndAnotherThereDoesNot) {
  Finger(SDL_FINGERDOWN, 7, 480, 270);
  Finger(SDL_FINGERDOWN, 8, 100, 100); // a second finger on nothing, e.g. the other thumb
  Finger(SDL_FINGERMOTION, 8, 50, 50);
  Finger(SDL_FINGERMOTION, 7, 580, 270);
  Frame();
  ASSERT_FALSE(drags.empty());
  EXPECT_EQ(drags.back().startPosition, Vec2(960, 540));
  EXPECT_EQ(drags.back().position, Vec2(1160, 540)); // right, in drawable pixels
  // The second finger lifting ends nothing; the first one lifting ends the drag.
  Finger(SDL_FINGERUP, 8, 50, 50);
  Frame();
  EXPECT_TRUE(engine.input().dragging());
  Finger(SDL_FINGERUP, 7, 580, 270);
  Frame();
  EXPECT_FALSE(engine.input().dragging());
  // Then a new finger steers from where it lands.
  Finger(SDL_FINGERDOWN, 9, 240, 405);
  Finger(SDL_FINGERMOTION, 9, 240, 135);
  Frame();
  EXPECT_EQ(drags.back().startPosition, Vec2(480, 270));
  EXPECT_EQ(drags.back().position, Vec2(480, 810));
  Finger(SDL_FINGERUP, 9, 240, 135);
  Frame();
  EXPECT_FALSE(engine.input().dragging());
}

// Two thumbs, in either order: one steers, the other presses the button (window
// 50..150, 390..490), and lifting either leaves the other's gesture as it was.
TEST_F(SdlInputTest, OneThumbSteersWhileTheOtherPressesAButton) {
  struct Case {
    const char* name;
    bool buttonFirst; // the button thumb lands before the steering one
    bool steerLiftsFirst;
  };
  const Case cases[] = {{"steer, then tap", false, false},
                        {"steer, press, let the steering go, then lift", false, true},
                        {"press and hold, then steer", true, false},
                        {"press and hold, steer, let go of the steering first", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drags.clear();
    clicks = 0;
    auto steerDown = [&] {
      Finger(SDL_FINGERDOWN, 1, 600, 270);
      Finger(SDL_FINGERMOTION, 1, 700, 270);
    };
    if (c.buttonFirst) Finger(SDL_FINGERDOWN, 2, 100, 440);
    steerDown();
    if (!c.buttonFirst) Finger(SDL_FINGERDOWN, 2, 100, 440);
    EXPECT_TRUE(button->pressed);
    Frame();
    ASSERT_FALSE(drags.empty()) << "the steering thumb did not steer";
    EXPECT_EQ(drags.back().startPosition, Vec2(1200, 540));
    EXPECT_EQ(drags.back().position, Vec2(1400, 540));
    if (c.steerLiftsFirst) {
      Finger(SDL_FINGERUP, 1, 700, 270);
      Frame();
      EXPECT_FALSE(engine.input().dragging());
      EXPECT_TRUE(button->pressed) << "lifting the steering thumb let go of the button";
      Finger(SDL_FINGERUP, 2, 100, 440);
      Frame();
      EXPECT_EQ(clicks, 1);
      continue;
    }
    Finger(SDL_FINGERUP, 2, 100, 440);
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed);
    // The steering thumb goes on steering from where it landed.
    Finger(SDL_FINGERMOTION, 1, 600, 135);
    Frame();
    EXPECT_TRUE(engine.input().dragging());
    EXPECT_EQ(drags.back().startPosition, Vec2(1200, 540));
    EXPECT_EQ(drags.back().position, Vec2(1200, 810));
    Finger(SDL_FINGERUP, 1, 600, 135);
    Frame();
    EXPECT_FALSE(engine.input().dragging());
  }
}

TEST_F(SdlInputTest, EachFingerPressesTheButtonItLandsOn) {
  Button* second = nullptr;
  GameObject* canvas = engine.scenes().FindObject("Canvas");
  second = canvas->CreateChild("Second")->AddComponent<Button>();
  second->anchor = {0, 0};
  second->position = {300, 100}; // window 250..350, 390..490
  second->size = {100, 100};
  int secondClicks = 0;
  second->onClick = [&] { ++secondClicks; };
  layout.Build(engine, drawable);
  Finger(SDL_FINGERDOWN, 1, 100, 440);
  Finger(SDL_FINGERDOWN, 2, 300, 440);
  EXPECT_TRUE(button->pressed && second->pressed);
  // One slides off its button (no click there); the other still holds its own.
  Finger(SDL_FINGERMOTION, 1, 480, 100);
  EXPECT_FALSE(button->pressed);
  EXPECT_TRUE(second->pressed);
  Finger(SDL_FINGERUP, 1, 480, 100);
  Finger(SDL_FINGERUP, 2, 300, 440);
  Frame();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(secondClicks, 1);
  EXPECT_TRUE(drags.empty()) << "a finger that landed on a button steers nothing";
  // Minimised with fingers down: nothing stays pressed or dragging.
  Finger(SDL_FINGERDOWN, 3, 100, 440);
  Finger(SDL_FINGERDOWN, 4, 600, 300);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Send(e);
  Frame();
  EXPECT_FALSE(button->pressed);
  EXPECT_FALSE(engine.input().dragging());
  Finger(SDL_FINGERUP, 3, 100, 440);
  Frame();
  EXPECT_EQ(clicks, 0) << "a finger from before the pause clicked";
}

TEST_F(SdlInputTest, ATapOnAButtonClicksOnceEvenWithTheMouseEventsSdlMakesFromIt) {
  // The button spans window (50..150, 390..490). SDL may copy a touch as mouse
  // events from its touch mouse: the press must count once.
  Finger(SDL_FINGERDOWN, 3, 100, 440);
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.which = SDL_TOUCH_MOUSEID;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 440;
  Send(down);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  Finger(SDL_FINGERUP, 3, 100, 440);
  Send(up);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(drags.empty());
}

TEST_F(SdlInputTest, APressOnAButtonClicksOnReleaseAndStartsNoDrag) {
  // The button spans reference (50..150, 50..150): window (50..150, 390..490).
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 440);
  EXPECT_TRUE(button->pressed);
  Mouse(SDL_MOUSEBUTTONUP, 100, 440);
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(drags.empty());
  EXPECT_FALSE(button->pressed);
  // Released elsewhere: no click.
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 440);
  Mouse(SDL_MOUSEMOTION, 400, 100);
  Mouse(SDL_MOUSEBUTTONUP, 400, 100);
  Frame();
  EXPECT_EQ(clicks, 1);
  // A drag whose release went missing (let go outside the window) ends at the next press,
  // which then works as any press does.
  Mouse(SDL_MOUSEBUTTONDOWN, 400, 100);
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 440);
  Mouse(SDL_MOUSEBUTTONUP, 100, 440);
  Frame();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(engine.input().dragging());
}

TEST_F(SdlInputTest, TypingEditsTheFocusedFieldWithinItsLimit) {
  Mouse(SDL_MOUSEBUTTONDOWN, 860, 50); // on the field (top right)
  Mouse(SDL_MOUSEBUTTONUP, 860, 50);
  ASSERT_TRUE(field->focused);
  Typed("Mi");
  Typed("é");
  Frame();
  EXPECT_EQ(field->text, "Mié");
  Typed("ow!");
  Frame();
  EXPECT_EQ(field->text, "Miéo");
  Key(SDLK_BACKSPACE);
  Key(SDLK_BACKSPACE);
  Frame();
  EXPECT_EQ(field->text, "Mi");
  EXPECT_EQ(edits, (std::vector<std::string>{"Mié", "Miéo", "Mi"}));
  // Escape while typing leaves the field and is not a back press.
  Key(SDLK_ESCAPE);
  Frame();
  EXPECT_FALSE(field->focused);
  EXPECT_FALSE(engine.input().backPressed());
}

TEST_F(SdlInputTest, ANameTooLongIsCutBetweenWholeCharacters) {
  // The field holds four code points; a cut there would split the last character.
  struct Case {
    const char* typed;
    const char* kept;
  };
  const Case cases[] = {
      {"Anne\u0301", "Ann"},                                    // e + combining acute
      {"Hey\U0001F44D\U0001F3FD", "Hey"},                       // thumbs up + skin tone
      {"\u0905\u0928\u0940\u0924\u093E", "\u0905\u0928\u0940"}, // Anita: ta + aa stay together
      {"Miao!", "Miao"},
  };
  for (const Case& c : cases) {
    field->text.clear();
    Mouse(SDL_MOUSEBUTTONDOWN, 860, 50);
    Mouse(SDL_MOUSEBUTTONUP, 860, 50);
    ASSERT_TRUE(field->focused);
    Typed(c.typed);
    Frame();
    EXPECT_EQ(field->text, c.kept) << c.typed;
    Key(SDLK_RETURN);
  }
}

TEST_F(SdlInputTest, AnInputMethodsCompositionIsShownUntilItCommits) {
  Mouse(SDL_MOUSEBUTTONDOWN, 860, 50);
  Mouse(SDL_MOUSEBUTTONUP, 860, 50);
  ASSERT_TRUE(field->focused);
  Typed("A");
  SDL_Event e{};
  e.type = SDL_TEXTEDITING;
  SDL_strlcpy(e.edit.text, "\u3055\u304F", sizeof e.edit.text); // sa ku, not yet chosen
  Send(e);
  Frame();
  EXPECT_EQ(field->text, "A");
  EXPECT_EQ(field->composition, "\u3055\u304F");
  Typed("\u685C"); // the chosen kanji commits
  Frame();
  EXPECT_EQ(field->text, "A\u685C");
  EXPECT_TRUE(field->composition.empty());
  // Leaving the field mid-composition drops what was being composed.
  Send(e);
  Key(SDLK_RETURN);
  EXPECT_FALSE(field->focused);
  EXPECT_TRUE(field->composition.empty());
}

// A TextEntry (the page's own input element) types into the focused field, and hands in
// what it still holds when the field is left, before a press that left it is clicked.
TEST_F(SdlInputTest, ATextEntryTypesIntoTheFocusedFieldAndHandsInItsLastText) {
  struct Entry : sdl::TextEntry {
    sdl::SdlInput* input = nullptr;
    std::string holds;
    std::vector<std::pair<InputField*, InputField*>> moves;
    void FocusMoved(InputField* from, InputField* to) override {
      moves.emplace_back(from, to);
      if (from) input->EnterText(holds, "");
    }
  } entry;
  entry.input = &input;
  input.SetTextEntry(&entry);
  EXPECT_TRUE(input.EnterText("Mi", "").empty()) << "no field has the focus";
  input.FocusField(field);
  ASSERT_TRUE(field->focused);
  input.EnterText("Mi", "\u3055"); // an input method composing after the text
  Frame();
  EXPECT_EQ(field->text, "Mi");
  EXPECT_EQ(field->composition, "\u3055");
  EXPECT_EQ(input.EnterText("Miaowww", ""), "Miao") << "cut to the field's limit";
  Frame();
  EXPECT_EQ(field->text, "Miao");
  EXPECT_TRUE(field->composition.empty());
  // The entry still holds a word when a press on the button leaves the field: the field
  // has it by the time the button's click runs.
  std::string textAtClick;
  button->onClick = [&] { textAtClick = field->text; };
  entry.holds = "Mia";
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 440);
  Mouse(SDL_MOUSEBUTTONUP, 100, 440);
  Frame();
  EXPECT_FALSE(field->focused);
  EXPECT_EQ(textAtClick, "Mia");
  EXPECT_EQ(edits, (std::vector<std::string>{"Mi", "Miao", "Mia"}));
  using Move = std::pair<InputField*, InputField*>;
  EXPECT_EQ(entry.moves, (std::vector<Move>{{nullptr, field}, {field, nullptr}}));
  input.SetTextEntry(nullptr);
}

TEST_F(SdlInputTest, EscapeAndAndroidBackPressBackAndMinimisePauses) {
  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
    Key(key);
    Frame();
    EXPECT_TRUE(engine.input().backPressed());
    Frame();
    EXPECT_FALSE(engine.input().backPressed());
  }
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Send(e);
  EXPECT_TRUE(input.minimized());
  e.window.event = SDL_WINDOWEVENT_RESTORED;
  Send(e);
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
  e.type = SDL_QUIT;
  Send(e);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(SdlInputTest, MinimiseIsOneReasonToPauseAndAnyPauseLetsGoOfTheFinger) {
  // As the window wires it (GameWindow::Attach): the input lets go when the app pauses.
  engine.pauseHook = [this](bool paused) {
    if (paused) input.LetGo();
  };
  auto window = [this](Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    Send(e);
  };
  Finger(SDL_FINGERDOWN, 7, 480, 270);
  Finger(SDL_FINGERMOTION, 7, 580, 270);
  Frame();
  ASSERT_TRUE(engine.input().dragging());
  engine.SetPaused(PauseReason::PageCovered, true); // the page covers the game
  Frame();
  EXPECT_FALSE(engine.input().dragging());
  window(SDL_WINDOWEVENT_MINIMIZED); // already paused: nothing more to hear
  window(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true}));
  engine.SetPaused(PauseReason::PageCovered, false);
  window(SDL_WINDOWEVENT_RESTORED); // the last reason goes: one resume
  window(SDL_WINDOWEVENT_SHOWN);
  EXPECT_EQ(recorder->pauses, (std::vector<bool>{true, false}));
  // The finger that was down when the app stopped does not steer on: a new touch starts afresh.
  Finger(SDL_FINGERMOTION, 7, 680, 270);
  Frame();
  EXPECT_FALSE(engine.input().dragging());
  Finger(SDL_FINGERDOWN, 8, 240, 405);
  Finger(SDL_FINGERMOTION, 8, 240, 135);
  Frame();
  EXPECT_EQ(drags.back().startPosition, Vec2(480, 270));
}

} // namespace

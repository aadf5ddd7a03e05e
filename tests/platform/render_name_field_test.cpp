// The lobby's name field in the real game, in a real window (Xvfb + Mesa): the mouse
// and the typed text go in through the window's own event queue, and what the field
// shows is read back from the picture. A name keeps to its field: cut with dots when
// it is not being edited, scrolled to the caret while it is; a right-to-left name
// starts at the right with the caret at its end; the arena never shows through.
#include "match/SceneController.h"
#include "platform/device.h"
#include "platform/engine.h"
#include "platform/gl/UiRenderer.h"
#include "platform/image.h"
#include "platform/sdl/GameWindow.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/GameInWindow.h"
#include "support/XvfbRerun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Sixteen characters each, the most a field takes.
const std::string kChinese = "\u738b\u5c0f\u660e\u674e\u5927\u9f99\u5f20\u4f1f\u5218\u82b3\u9648\u9759"
                             "\u6768\u6d0b\u8d75\u654f";
const std::string kJapanese = "\u3055\u304f\u3089\u3084\u307e\u3060\u306f\u306a\u3053\u3082\u308a\u307f"
                              "\u3069\u308a\u3042\u304a";
const std::string kArabic = "\u0645\u062d\u0645\u062f";
const std::string kHebrew = "\u05e9\u05e8\u05d4 \u05dc\u05d5\u05d9";
const std::string kLatin = "Tom";

struct Picture {
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // A pixel by screen coordinates, y up (as the layout's rectangles are).
  const uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                 4];
  }
};

// Columns that hold ink: the extent of the pixels where two pictures differ.
struct Ink {
  int left = 1 << 30, right = -1, count = 0, outside = 0;
};

class RenderNameField : public ::testing::Test {
protected:
  std::unique_ptr<sdl::GameWindow> window;
  std::unique_ptr<Engine> engine;

  void TearDown() override {
    if (window) window->Detach();
    engine.reset();
    window.reset();
    SceneController::ResetProcessFlagsForTests();
  }

  // The game in a window, booted to the lobby, with `name` stored as a saved game has it.
  bool Boot(const std::string& name) {
    SceneController::ResetProcessFlagsForTests();
    window = testsupport::OpenTestWindow();
    if (!window) return false;
    testsupport::SendGameArt(*window);
    auto store = MakeMemoryStore();
    if (!name.empty()) store->SetString("player_name", name);
    EngineConfig engineConfig;
    engineConfig.seed = 7;
    engine = std::make_unique<Engine>(engineConfig, PlatformServices{.store = std::move(store)});
    testsupport::BootInWindow(*window, *engine);
    Frames(20);
    return Field() != nullptr;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(kDt);
      window->Present();
    }
  }
  // On until the caret's blink is in the phase asked for (it follows game time).
  void FramesUntilCaret(bool shown) {
    for (int i = 0; i < 120; ++i) {
      const double phase = std::fmod(engine->time().unscaledTime(), 1.0);
      if (shown ? phase > 0.1 && phase < 0.45 : phase > 0.65 && phase < 0.95) return;
      Frames(1);
    }
    ADD_FAILURE() << "the caret's blink never came round";
  }
  Picture Read() const {
    Picture p;
    EXPECT_TRUE(window->ReadPixels(p.rgba, p.width, p.height));
    return p;
  }
  // The same frame drawn again (nothing moves): to see what one change shows.
  Picture Redraw() {
    engine->renderHook();
    return Read();
  }

  InputField* Field() const {
    GameObject* o = engine->scenes().FindObject("InputName");
    return o ? o->GetComponent<InputField>() : nullptr;
  }
  // Where the last frame drew the lobby's field.
  gl::UiRenderer::FieldPlacement Placement() const {
    for (const auto& f : window->ui()->fields())
      if (f.field == Field()) return f;
    ADD_FAILURE() << "the name field was not drawn";
    return {};
  }

  // Events as the window system sends them, into the window's own queue.
  static void Click(Vec2 screen, float screenHeight) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(screen.x);
    e.button.y = static_cast<int>(screenHeight - screen.y);
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  }
  // One character at a time, as a keyboard or an input method commits them.
  void Type(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
      size_t n = 1;
      while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
      SDL_Event e{};
      e.type = SDL_TEXTINPUT;
      std::memcpy(e.text.text, text.data() + i, n);
      SDL_PushEvent(&e);
      Frames(1);
      i += n;
    }
    Frames(2);
  }

  // What the field's text puts on screen: the pixels that change when it goes.
  Ink InkOfTheText(const Picture& with, const gl::UiRect& room) {
    const std::string kept = Field()->text;
    Field()->text.clear();
    const bool focused = Field()->focused;
    Field()->focused = false; // no placeholder either
    const std::string placeholder = Field()->placeholder;
    Field()->placeholder.clear();
    const Picture without = Redraw();
    Field()->text = kept;
    Field()->focused = focused;
    Field()->placeholder = placeholder;
    Ink ink;
    // The field's own rows, across the whole screen: ink beside the field counts too.
    for (int y = static_cast<int>(room.min.y); y < static_cast<int>(room.max.y); ++y)
      for (int x = 0; x < with.width; ++x) {
        const uint8_t *p = with.at(x, y), *q = without.at(x, y);
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(int(p[k]) - int(q[k]));
        if (d < 60) continue;
        ++ink.count;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.outside += x < room.min.x || x >= room.max.x;
      }
    return ink;
  }
};

struct StoredName {
  std::string script, name;
  bool rtl;
};

TEST_F(RenderNameField, AStoredNameKeepsToItsFieldFromTheSideItReadsFrom) {
  if (testsupport::RanUnderXvfb()) return;
  const StoredName names[] = {{"Chinese", kChinese, false},
                              {"Japanese", kJapanese, false},
                              {"Latin", kLatin, false},
                              {"Arabic", kArabic, true},
                              {"Hebrew", kHebrew, true}};
  for (const StoredName& n : names) {
    SCOPED_TRACE(n.script);
    ASSERT_TRUE(Boot(n.name));
    ASSERT_EQ(Field()->text, n.name);
    const auto placed = Placement();
    const Ink ink = InkOfTheText(Read(), placed.room);
    ASSERT_GT(ink.count, 30) << "no name in the field";
    EXPECT_EQ(ink.outside, 0) << "the name runs out of its field (ink from x " << ink.left << " to "
                              << ink.right << ", the field's text room " << placed.room.min.x << " to "
                              << placed.room.max.x << ")";
    EXPECT_EQ(placed.rtl, n.rtl);
    // It starts at its own side of the field.
    if (n.rtl)
      EXPECT_GT(ink.right, placed.room.max.x - 6) << "a right-to-left name does not start at the right";
    else
      EXPECT_LT(ink.left, placed.room.min.x + 6);
    TearDown();
  }
}

TEST_F(RenderNameField, ALongNameTypedScrollsToTheCaretAndIsCutWithDotsAfterwards) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(Boot(""));
  const float height = static_cast<float>(window->drawableSize().y);
  Click(Placement().box.center(), height);
  Frames(2);
  ASSERT_TRUE(Field()->focused) << "a click on the field does not focus it";
  Type(kChinese);
  ASSERT_EQ(Field()->text, kChinese);
  EXPECT_EQ(engine->store().GetString("player_name"), kChinese);

  // Editing: the end of the name and the caret after it show; its start has scrolled
  // out at the left, cut at the field's edge.
  FramesUntilCaret(true);
  auto placed = Placement();
  ASSERT_TRUE(placed.focused);
  int caretInk = 0;
  const Picture lit = Read();
  for (int y = static_cast<int>(placed.caret.min.y); y < static_cast<int>(placed.caret.max.y); ++y)
    for (int x = static_cast<int>(placed.caret.min.x); x < static_cast<int>(placed.caret.max.x); ++x)
      caretInk += lit.at(x, y)[0] < 120;
  EXPECT_GT(caretInk, 20) << "no caret where the field says it is";
  FramesUntilCaret(false);
  placed = Placement();
  Ink ink = InkOfTheText(Read(), placed.room);
  EXPECT_EQ(ink.outside, 0) << "the name runs out of its field while typed";
  EXPECT_LT(ink.left, placed.room.min.x + 3) << "the name's start is not cut at the field's left edge";
  EXPECT_GE(placed.caret.min.x, placed.room.min.x);
  EXPECT_LE(placed.caret.max.x, placed.room.max.x);
  EXPECT_GT(placed.caret.min.x, placed.room.max.x - 12) << "the caret is not at the name's end";
  EXPECT_LT(ink.right, placed.caret.min.x + 1) << "ink right of the caret";

  // Done (Enter): the name from its start, cut with dots inside the field.
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  SDL_PushEvent(&enter);
  Frames(2);
  placed = Placement();
  ASSERT_FALSE(placed.focused);
  ink = InkOfTheText(Read(), placed.room);
  EXPECT_EQ(ink.outside, 0) << "the name runs out of its field";
  EXPECT_LT(ink.left, placed.room.min.x + 6) << "the name does not start at the field's left";
  EXPECT_GT(ink.right, placed.room.max.x - 40) << "the cut name does not fill its field";
}

TEST_F(RenderNameField, ARightToLeftNameTypedStartsAtTheRightWithTheCaretAtItsEnd) {
  if (testsupport::RanUnderXvfb()) return;
  for (const std::string& name : {kArabic, kHebrew}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(Boot(""));
    Click(Placement().box.center(), static_cast<float>(window->drawableSize().y));
    Frames(2);
    ASSERT_TRUE(Field()->focused);
    Type(name);
    FramesUntilCaret(false);
    const auto placed = Placement();
    EXPECT_TRUE(placed.rtl);
    const Ink ink = InkOfTheText(Read(), placed.room);
    ASSERT_GT(ink.count, 30);
    EXPECT_EQ(ink.outside, 0);
    EXPECT_GT(ink.right, placed.room.max.x - 6) << "the name does not start at the field's right";
    // Its logical end is its left end: the caret stands there, not after the right end.
    EXPECT_LT(placed.caret.max.x, ink.left + 1) << "the caret is not at the name's end";
    EXPECT_GT(placed.caret.min.x, ink.left - 12);
    TearDown();
  }
}

TEST_F(RenderNameField, TheArenaDoesNotShowThroughTheField) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(Boot(""));
  // The field's margins beside its text, in its middle rows (clear of the rounded
  // corners), over a few frames of the demo fight moving behind it: the field's own
  // white, every pixel.
  for (int shot = 0; shot < 3; ++shot) {
    Frames(15);
    const auto placed = Placement();
    const Picture p = Read();
    const float h = placed.box.size().y;
    int seen = 0, other = 0;
    for (int y = static_cast<int>(placed.box.center().y - h * 0.15f);
         y < static_cast<int>(placed.box.center().y + h * 0.15f); ++y)
      for (int x = static_cast<int>(placed.box.min.x) + 2; x < static_cast<int>(placed.box.max.x) - 2; ++x) {
        if (x >= placed.room.min.x - 1 && x < placed.room.max.x + 1) continue;
        const uint8_t* q = p.at(x, y);
        ++seen;
        other += q[0] != 255 || q[1] != 255 || q[2] != 255;
      }
    ASSERT_GT(seen, 100);
    EXPECT_EQ(other, 0) << "of " << seen << " pixels of the field's margin, " << other
                        << " show what is behind it";
  }
}

} // namespace

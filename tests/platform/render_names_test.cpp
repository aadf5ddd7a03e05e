// Players' names in every script on real labels in a real window (Xvfb + Mesa):
// every character finds a font (no missing-glyph box is drawn), every label shows
// ink where it stands, and long names are cut between whole characters.
// CATARENA_NAMES_PNG=FILE also writes the picture (docs/screenshots/names.png).
#include "platform/engine.h"
#include "platform/gl/UiRenderer.h"
#include "platform/render.h"
#include "platform/sdl/GameWindow.h"
#include "platform/sdl/TextShaper.h"
#include "platform/ui.h"
#include "support/XvfbRerun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

const std::vector<std::string> kNames = {
    "Zo\u00eb",                                                            // Latin with a diaeresis
    "\u0645\u062d\u0645\u062f",                                            // Muhammad (Arabic)
    "\u0634\u06cc\u0631\u06cc\u0646",                                      // Shirin (Persian)
    "\u05e9\u05e8\u05d4",                                                  // Sarah (Hebrew)
    "\u0905\u0928\u0940\u0924\u093e",                                      // Anita (Devanagari)
    "\u0e2a\u0e21\u0e0a\u0e32\u0e22",                                      // Somchai (Thai)
    "\u674e\u5c0f\u9f99",                                                  // Li Xiaolong (Chinese)
    "\u3055\u304f\u3089",                                                  // Sakura (Japanese)
    "Ali \u0639\u0644\u064a",                                              // a mixed label
    "\u0639\u0644\u064a (Ali)",                                            // the same, read from the right
    "Kit \U0001F600",                                                      // an emoji
    "\u0410\u043d\u043d\u0430 \u0394\u03ae\u03bc\u03b7\u03c4\u03c1\u03b1", // Cyrillic and Greek
    "\u0645\u062d\u0645\u062f \u0639\u0628\u062f \u0627\u0644\u0631\u062d\u0645\u0646 "
    "\u0627\u0644\u0647\u0627\u0634\u0645\u064a", // too long: cut
};

struct LabelSpot {
  Vec2 at; // screen pixels, y up: the text's bottom-left corner
  Vec2 size;
};

class RenderNames : public ::testing::Test {
protected:
  std::unique_ptr<sdl::GameWindow> window;
  std::unique_ptr<Engine> engine;
  std::vector<LabelSpot> spots;
  std::vector<Text*> texts;
  InputField* field = nullptr;

  void TearDown() override {
    if (window) window->Detach();
    engine.reset();
    window.reset();
  }

  bool Open() {
    window = std::make_unique<sdl::GameWindow>();
    std::string why;
    sdl::WindowConfig config;
    config.vsync = false;
    if (!window->Open(config, &why)) {
      ADD_FAILURE() << why;
      return false;
    }
    engine = std::make_unique<Engine>();
    engine->scenes().Register(0, "Names", [this](Scene& s) { Build(s); });
    window->Attach(*engine);
    engine->scenes().LoadSceneNow(0);
    return true;
  }

  // Floating labels as the game's name labels are made: a screen-placed point with
  // the name (bold, outlined) beside it, three to a row.
  void Build(Scene& s) {
    GameObject* canvasObject = s.CreateRoot("Canvas");
    canvasObject->AddComponent<Canvas>();
    const Vec2 screen = engine->screenSize();
    const float k = Canvas::ScaleFor(screen, {960, 540});
    const Vec2 textSize{290, 40};
    for (size_t i = 0; i < kNames.size(); ++i) {
      const Vec2 at{std::round(40.0f + static_cast<float>(i % 3) * 410.0f),
                    std::round(screen.y - 90.0f - static_cast<float>(i / 3) * 105.0f)};
      GameObject* label = canvasObject->CreateChild("Label" + std::to_string(i));
      auto* point = label->AddComponent<UiPanel>();
      point->screenPosition = true;
      point->screenPoint = at;
      point->size = {0, 0};
      auto* text = label->CreateChild("Name")->AddComponent<Text>();
      text->text = kNames[i];
      text->align = TextAlign::Left;
      text->anchor = {0.5f, 0.5f};
      text->pivot = {0, 0};
      text->size = textSize;
      text->fontSize = 26;
      text->bold = true;
      text->color = {1, 1, 1, 1};
      text->outlineColor = {0.1f, 0.1f, 0.16f, 0.85f};
      texts.push_back(text);
      spots.push_back({at, textSize * k});
    }
    // The name field while an input method composes (underlined, after the typed text).
    GameObject* fieldObject = canvasObject->CreateChild("Field");
    field = fieldObject->AddComponent<InputField>();
    field->anchor = {0.5f, 0.0f};
    field->pivot = {0.5f, 0.0f};
    field->position = {0, 12};
    field->size = {360, 48};
    field->color = {1, 1, 1, 0.95f};
    field->text = "\u3055\u304f\u3089 ";
    field->composition = "\u3055\u3068\u3046";
    field->focused = true; // an input method composes only in the field being edited
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(kDt);
      window->Present();
    }
  }
};

// White text pixels inside a label's box (a little taller, for descenders).
int Ink(const std::vector<uint8_t>& rgba, int width, int height, const LabelSpot& s) {
  int n = 0;
  const int x0 = static_cast<int>(s.at.x), x1 = static_cast<int>(s.at.x + s.size.x);
  const int top = height - static_cast<int>(s.at.y + s.size.y) - 4,
            bottom = height - static_cast<int>(s.at.y) + 4;
  for (int y = std::max(0, top); y < std::min(height, bottom); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++n;
    }
  return n;
}

TEST_F(RenderNames, EveryNameFindsItsGlyphsAndShowsOnItsLabel) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(Open());
  Frames(3);
  gl::UiRenderer* ui = window->ui();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->missingGlyphsDrawn(), 0);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadPixels(rgba, w, h));
  for (size_t i = 0; i < spots.size(); ++i) EXPECT_GT(Ink(rgba, w, h, spots[i]), 40) << kNames[i];
  if (const char* png = std::getenv("CATARENA_NAMES_PNG")) {
    EXPECT_TRUE(window->SaveScreenshot(png));
  }

  // The check sees a box when one is drawn: a character no font has.
  texts[0]->text = "Zo\U0010FFFD";
  Frames(1);
  EXPECT_GT(ui->missingGlyphsDrawn(), 0);
}

TEST_F(RenderNames, LongNamesAreCutBetweenWholeCharactersAndFit) {
  if (testsupport::RanUnderXvfb()) return;
  ASSERT_TRUE(Open());
  gl::UiRenderer& ui = *window->ui();
  const std::string kDots = "\u2026";
  const std::vector<std::string> names = {
      "Maximiliana Wolkenstein",
      "\u0645\u062d\u0645\u062f \u0639\u0628\u062f \u0627\u0644\u0631\u062d\u0645\u0646 "
      "\u0627\u0644\u0647\u0627\u0634\u0645\u064a",
      "\u0905\u0928\u0940\u0924\u093e \u0915\u0943\u0937\u094d\u0923\u092e\u0942\u0930\u094d\u0924\u093f",
      "\u0e2a\u0e21\u0e0a\u0e32\u0e22\u0e43\u0e08\u0e14\u0e35\u0e21\u0e32\u0e01\u0e21\u0e32\u0e22",
      "\u674e\u5c0f\u9f99\u674e\u5c0f\u9f99\u674e\u5c0f\u9f99\u674e\u5c0f\u9f99",
      "Kit "
      "\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD\U0001F44D\U0001F3FD",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (float width : {60.0f, 110.0f, 150.0f}) {
      const std::string fitted = ui.FitLine(name, width, 24, true);
      ASSERT_GE(fitted.size(), kDots.size());
      ASSERT_EQ(fitted.substr(fitted.size() - kDots.size()), kDots) << width;
      const std::string kept = fitted.substr(0, fitted.size() - kDots.size());
      EXPECT_EQ(name.compare(0, kept.size(), kept), 0) << "not the name's start at " << width;
      EXPECT_LE(ui.MeasureLine(fitted, 24, true), width);
      // The cut is between characters: the kept part is a whole-character prefix.
      int codepoints = 0;
      for (unsigned char c : kept) codepoints += (c & 0xC0) != 0x80;
      EXPECT_EQ(sdl::GraphemePrefix(name, codepoints), kept.size()) << "split a character at " << width;
    }
    EXPECT_EQ(ui.FitLine(name, 4000.0f, 24, true), name);
  }
}

} // namespace

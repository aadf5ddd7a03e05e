// Names in every script shaped as HarfBuzz itself shapes them with the same font
// file: each run's glyph ids, advances and offsets are compared with a plain
// hb_shape of the run's bytes, and the runs of a mixed label come out in reading
// order, each in the font of the chain that has its script.
#include "platform/sdl/FontAtlas.h"
#include "platform/sdl/FontFiles.h"
#include "platform/sdl/TextShaper.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPx = 32;

struct Expected {
  const char* text;
  std::vector<std::string> fonts; // file names of the runs, left to right as drawn
  std::vector<bool> rtl;
};

std::string FileName(const char* path) { return std::filesystem::path(path).filename().string(); }

struct RawShape {
  std::vector<hb_glyph_info_t> info;
  std::vector<hb_glyph_position_t> pos;
};

// Plain HarfBuzz on the font file: the reference our output must equal.
RawShape ShapeWithHarfBuzz(const char* path, const std::string& text, const sdl::ShapedRun& run) {
  hb_blob_t* blob = hb_blob_create_from_file(path);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, kPx * 64, kPx * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), run.begin,
                     static_cast<int>(run.end - run.begin));
  hb_buffer_set_direction(buffer, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  RawShape out{{info, info + n}, {pos, pos + n}};
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

class TextShaping : public ::testing::Test {
protected:
  sdl::FontAtlas fonts;
  void SetUp() override {
    for (const sdl::FontFile& f : sdl::UiFontChain())
      if (!std::filesystem::exists(f.regular)) GTEST_SKIP() << f.regular << " is not installed";
    ASSERT_TRUE(fonts.Init());
  }
};

TEST_F(TextShaping, NamesInEveryScriptMatchHarfBuzzForTheFontOfTheirScript) {
  const Expected table[] = {
      {"Zo\u00eb", {"Comfortaa-Regular.ttf"}, {false}},
      {"\u0645\u062d\u0645\u062f", {"NotoSansArabic-Regular.ttf"}, {true}},            // Muhammad
      {"\u0634\u06cc\u0631\u06cc\u0646", {"NotoSansArabic-Regular.ttf"}, {true}},      // Shirin (Persian)
      {"\u05e9\u05e8\u05d4", {"NotoSansHebrew-Regular.ttf"}, {true}},                  // Sarah
      {"\u0905\u0928\u0940\u0924\u093e", {"NotoSansDevanagari-Regular.ttf"}, {false}}, // Anita
      {"\u0e2a\u0e21\u0e0a\u0e32\u0e22", {"NotoSansThai-Regular.ttf"}, {false}},       // Somchai
      {"\u674e\u5c0f\u9f99", {"DroidSansFallbackFull.ttf"}, {false}},                  // Li Xiaolong
      {"\u3055\u304f\u3089", {"DroidSansFallbackFull.ttf"}, {false}},                  // Sakura
      {"Ali \u0639\u0644\u064a", {"Comfortaa-Regular.ttf", "NotoSansArabic-Regular.ttf"}, {false, true}},
      // An Arabic label with a Latin name in it reads from the right: the Latin run is drawn first.
      {"\u0639\u0644\u064a Ali", {"Comfortaa-Regular.ttf", "NotoSansArabic-Regular.ttf"}, {false, true}},
      {"Kit \U0001F600", {"Comfortaa-Regular.ttf", "DejaVuSans.ttf"}, {false, false}},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.text);
    const std::string text = e.text;
    const sdl::ShapedLine& line = fonts.Shape(text, kPx, false);
    EXPECT_EQ(line.missing, 0);
    ASSERT_EQ(line.runs.size(), e.fonts.size());
    float pen = 0;
    for (size_t r = 0; r < line.runs.size(); ++r) {
      const sdl::ShapedRun& run = line.runs[r];
      const char* path = fonts.faces().Path(run.font, false);
      EXPECT_EQ(FileName(path), e.fonts[r]);
      EXPECT_EQ(run.rtl, e.rtl[r]);
      const RawShape raw = ShapeWithHarfBuzz(path, text, run);
      ASSERT_EQ(run.glyphCount, raw.info.size());
      for (size_t k = 0; k < raw.info.size(); ++k) {
        const sdl::ShapedGlyph& g = line.glyphs[run.firstGlyph + k];
        EXPECT_NE(g.glyph, 0u);
        EXPECT_EQ(g.glyph, raw.info[k].codepoint) << "glyph " << k;
        EXPECT_FLOAT_EQ(g.advance, raw.pos[k].x_advance / 64.0f) << "glyph " << k;
        EXPECT_FLOAT_EQ(g.x, pen + raw.pos[k].x_offset / 64.0f) << "glyph " << k;
        EXPECT_FLOAT_EQ(g.y, raw.pos[k].y_offset / 64.0f) << "glyph " << k;
        pen += raw.pos[k].x_advance / 64.0f;
      }
    }
    EXPECT_FLOAT_EQ(line.width, pen);
  }
}

TEST_F(TextShaping, ArabicLettersJoinAndLatinPairsKern) {
  // Joined, the first letter of Muhammad takes its initial form: not the glyph it has alone.
  const sdl::ShapedLine& alone = fonts.Shape("\u0645", kPx, false);
  const sdl::ShapedLine& name = fonts.Shape("\u0645\u062d\u0645\u062f", kPx, false);
  ASSERT_EQ(alone.glyphs.size(), 1u);
  ASSERT_FALSE(name.glyphs.empty());
  EXPECT_NE(name.glyphs.back().glyph, alone.glyphs[0].glyph); // drawn rightmost: the first letter
  // A kerned pair is narrower than its letters one by one.
  const float pair = fonts.Shape("AV", kPx, true).width;
  const float apart = fonts.Shape("A", kPx, true).width + fonts.Shape("V", kPx, true).width;
  EXPECT_LT(pair, apart);
}

TEST_F(TextShaping, CutPointsNeverSplitACharacter) {
  // Anita: a, na + ii, ta + aa: three places to cut, none inside a letter with its vowel sign.
  const std::string anita = "\u0905\u0928\u0940\u0924\u093e";
  std::vector<uint32_t> cuts;
  fonts.Shape(anita, kPx, false).CutPoints(cuts, anita.size());
  EXPECT_EQ(cuts, (std::vector<uint32_t>{0, 3, 9, 15}));
  EXPECT_EQ(sdl::GraphemePrefix(anita, 4), 9u);
  EXPECT_EQ(sdl::GraphemePrefix("Hey\U0001F44D\U0001F3FD", 4), 3u);
  EXPECT_EQ(sdl::GraphemePrefix("Zo\u00eb", 8), 4u);
}

TEST_F(TextShaping, ShapedTextIsKeptAndTrimmedOnlyPastItsBound) {
  const sdl::ShapedLine* first = &fonts.Shape("Zo\u00eb", kPx, false);
  EXPECT_EQ(&fonts.Shape("Zo\u00eb", kPx, false), first);
  EXPECT_NE(&fonts.Shape("Zo\u00eb", kPx, true), first); // bold is shaped on its own
}

} // namespace

// A field's caret and alignment: the base direction is that of the first strong
// letter, and the caret after the last character stands on its far side.
TEST_F(TextShaping, TheBaseDirectionAndTheEndCaretFollowTheText) {
  struct Case {
    const char* text;
    bool rtl;           // the paragraph's direction
    bool caretRtl;      // the last character's
    const char* before; // the caret stands after the drawn width of this text...
    bool atRight;       // ...measured from the line's right end instead of its left
  };
  const Case cases[] = {
      {"Tom", false, false, "Tom", false},
      {"\u05e9\u05e8\u05d4", true, true, "\u05e9\u05e8\u05d4", true}, // Hebrew: its end is the left end
      {"\u0645\u062d\u0645\u062f", true, true, "\u0645\u062d\u0645\u062f", true}, // Arabic, joined
      {"123 \u05e9\u05e8\u05d4", true, true, "123 \u05e9\u05e8\u05d4",
       true},                                                 // digits are weak: it all reads from the right
      {"Ali \u05e9\u05e8\u05d4", false, true, "Ali ", false}, // ends in a right-to-left word
      {"\u05e9\u05e8\u05d4 Ali", true, false, "Ali", false},  // ends in a left-to-right word
      {"", false, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const sdl::ShapedLine& line = fonts.Shape(c.text, kPx, true);
    EXPECT_EQ(line.rtl, c.rtl);
    const sdl::Caret caret = line.EndCaret();
    EXPECT_EQ(caret.rtl, c.caretRtl);
    const float before = fonts.Shape(c.before, kPx, true).width;
    EXPECT_NEAR(caret.x, c.atRight ? line.width - before : before, 1.0f);
  }
}

// Spaces at the end of a line stand at the paragraph's far end, even after an embedding
// or isolate the text opened and never closed: they are put back on the paragraph's level.
TEST_F(TextShaping, SpacesThatEndTheLineStandAtTheParagraphsFarEnd) {
  struct Case {
    const char* text;
    bool rtl; // the paragraph's direction
  };
  const Case cases[] = {
      {"abc \u2067\u05e9\u05e8\u05d4 ", false},  // a right-to-left isolate left open
      {"abc \u202b\u05e9\u05e8\u05d4  ", false}, // a right-to-left embedding left open
      {"\u05e9\u05e8\u05d4 \u2066abc ", true},   // a left-to-right isolate in Hebrew
      {"\u05e9\u05e8\u05d4 123 ", true},         // digits last
      {"Ali \u0639\u0644\u064a ", false},        // an Arabic name last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    const sdl::ShapedLine& line = fonts.Shape(text, kPx, false);
    ASSERT_EQ(line.rtl, c.rtl);
    ASSERT_FALSE(line.glyphs.empty());
    // The last space is drawn outermost: rightmost in a left-to-right line, leftmost otherwise...
    const sdl::ShapedGlyph& outer = c.rtl ? line.glyphs.front() : line.glyphs.back();
    EXPECT_EQ(outer.cluster, text.size() - 1);
    // ...in a run of the paragraph's direction, and the caret after it stands at that end.
    const sdl::ShapedRun& run = c.rtl ? line.runs.front() : line.runs.back();
    EXPECT_EQ(run.rtl, c.rtl);
    const sdl::Caret caret = line.EndCaret();
    EXPECT_NEAR(caret.x, c.rtl ? 0.0f : line.width, 0.5f);
  }
}

/*
 * Turns one line of UTF-8 text into positioned glyphs, and tells where it may be cut and where a
 * caret stands. A cache miss in Shape runs the steps of ShapeInto in a fixed order: decode,
 * levels, fonts, runs, visual order, then one HarfBuzz pass per run. The scratch they share is
 * indexed by code point, while the clusters and run bounds in a finished line are byte offsets,
 * translated through bytes_. Since the scratch and buffer_ are reused, two shapings on one
 * TextShaper must not overlap.
 */
#include "platform/sdl/TextShaper.h"

#include "platform/sdl/FontFaces.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

namespace sdl {
namespace {

// Characters that belong to the one before them: marks, joiners, variation
// selectors, skin tones and emoji tags, and whatever follows a zero-width joiner.
bool Continues(uint32_t cp, uint32_t previous) {
  // Whatever the character is, a joiner before it binds it: U+1F468 U+200D U+1F469 stays one unit.
  if (previous == 0x200D) return true;
  if (cp == 0x200C || cp == 0x200D) return true;
  if ((cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0xE0100 && cp <= 0xE01EF)) return true;
  if ((cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F)) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), cp)) {
  case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
  case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
    return true;
  default:
    return false;
  }
}

// Spaces, punctuation and digits have no script of their own, so they never force a new run.
bool Neutral(hb_script_t script) {
  return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

static_assert(sizeof(FriBidiStrIndex) == sizeof(int), "the visual order is kept as ints");

} // namespace

// A glyph counts whole or not at all, by its first byte. If "fi" becomes one ligature at cluster
// 0, bytes [0, 1) get its full advance and [1, 2) get 0.
float ShapedLine::WidthOf(size_t begin, size_t end) const {
  float w = 0;
  for (const ShapedGlyph& g : glyphs)
    if (g.cluster >= begin && g.cluster < end) w += g.advance;
  return w;
}

void ShapedLine::CutPoints(std::vector<uint32_t>& out, size_t textSize) const {
  out.clear();
  for (const ShapedGlyph& g : glyphs) out.push_back(g.cluster);
  out.push_back(static_cast<uint32_t>(textSize));
  // Clusters descend inside right-to-left runs, and a letter and its marks can share one, hence
  // the sort and the removal of duplicates.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

Caret ShapedLine::EndCaret() const {
  // The glyphs of the last character are those with the highest cluster.
  uint32_t last = 0;
  for (const ShapedGlyph& g : glyphs) last = std::max(last, g.cluster);
  // This start value survives only when there are no glyphs; the loop below replaces it at the
  // first match.
  Caret caret{rtl ? 0.0f : width, rtl};
  bool found = false;
  float pen = 0; // runs hold consecutive glyphs, left to right
  for (const ShapedRun& run : runs) {
    for (uint32_t i = run.firstGlyph; i < run.firstGlyph + run.glyphCount && i < glyphs.size(); ++i) {
      const ShapedGlyph& g = glyphs[i];
      if (g.cluster == last) {
        const float edge = run.rtl ? pen : pen + g.advance;
        // Several glyphs can share the last cluster, so the outermost edge wins: leftmost in a
        // right-to-left run, rightmost otherwise.
        if (!found || (run.rtl ? edge < caret.x : edge > caret.x)) caret = {edge, run.rtl};
        found = true;
      }
      pen += g.advance;
    }
  }
  return caret;
}

TextShaper::TextShaper(FontFaces& faces) : faces_(faces), buffer_(hb_buffer_create()) {}

TextShaper::~TextShaper() { hb_buffer_destroy(buffer_); }

// Drops everything rather than the oldest lines, so every reference Shape has returned dies here.
// The count covers all sizes and weights together.
void TextShaper::Trim(size_t keep) {
  if (cached_ <= keep) return;
  bySize_.clear();
  cached_ = 0;
}

const ShapedLine& TextShaper::Shape(std::string_view text, int pixelSize, bool bold) {
  // Bit 16 carries the weight, so the pixel size must stay below 65536: bold 24 is 0x10018.
  Lines& lines = bySize_[static_cast<uint32_t>(pixelSize) | (bold ? 0x10000u : 0u)];
  if (auto it = lines.find(text); it != lines.end()) return it->second;
  // The map's nodes do not move when it grows, so references to earlier lines survive this
  // insertion.
  ShapedLine& line = lines.emplace(std::string(text), ShapedLine{}).first->second;
  ++cached_;
  ShapeInto(text, pixelSize, bold, line);
  return line;
}

void TextShaper::ShapeInto(std::string_view text, int pixelSize, bool bold, ShapedLine& out) {
  Decode(text);
  // Empty text stays cached as a line with no glyphs and zero width.
  if (codepoints_.empty()) return;
  out.rtl = ResolveLevels();
  ChooseFonts(bold);
  SplitRuns();
  VisualOrder();
  float pen = 0;
  for (int index : order_)
    ShapeRun(logical_[static_cast<size_t>(index)], index, text, pixelSize, bold, pen, out);
  out.width = pen;
}

void TextShaper::Decode(std::string_view text) {
  codepoints_.clear();
  bytes_.clear();
  for (size_t i = 0; i < text.size();) {
    // Recorded before NextCodepoint moves i, so it is the character's first byte: "aéb" with a
    // two-byte é gives 0, 1, 3.
    bytes_.push_back(static_cast<uint32_t>(i));
    uint32_t cp = NextCodepoint(text, i);
    if (cp < 0x20 || cp == 0x7F) cp = ' '; // breaks and tabs are the layout's job
    codepoints_.push_back(cp);
  }
}

bool TextShaper::ResolveLevels() {
  // Embedding levels: the paragraph takes its direction from its first strong letter.
  const auto n = static_cast<FriBidiStrIndex>(codepoints_.size());
  types_.resize(codepoints_.size());
  brackets_.resize(codepoints_.size());
  levels_.resize(codepoints_.size());
  visual_.resize(codepoints_.size());
  fribidi_get_bidi_types(codepoints_.data(), n, types_.data());
  fribidi_get_bracket_types(codepoints_.data(), n, types_.data(), brackets_.data());
  // Asks FriBidi to find the direction from the text; the call below writes its answer back here.
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (!fribidi_get_par_embedding_levels_ex(types_.data(), brackets_.data(), n, &direction, levels_.data())) {
    std::fill(levels_.begin(), levels_.end(), static_cast<signed char>(0));
    direction = FRIBIDI_PAR_LTR;
  }
  // The line is the whole paragraph: FriBidi orders it (rule L2) into `visual_`. The
  // spaces that end it are on the paragraph's level (rule L1), so they stay at its far
  // end, not inside an embedding the text left open.
  for (size_t i = 0; i < visual_.size(); ++i) visual_[i] = static_cast<FriBidiStrIndex>(i);
  if (!fribidi_reorder_line(0, types_.data(), n, 0, direction, levels_.data(), nullptr, visual_.data())) {
    for (size_t i = 0; i < visual_.size(); ++i) visual_[i] = static_cast<FriBidiStrIndex>(i);
  }
  return direction == FRIBIDI_PAR_RTL;
}

void TextShaper::ChooseFonts(bool bold) {
  // A font per character: marks and joiners stay with their letter, spaces and
  // punctuation with the run they are in, everything else takes the first font of
  // the chain that has it.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  fonts_.resize(codepoints_.size());
  for (size_t i = 0; i < codepoints_.size(); ++i) {
    const uint32_t cp = codepoints_[i];
    // No coverage check here: HarfBuzz can only attach a mark to its letter when both are in the
    // same run, and so in the same font.
    if (i > 0 && Continues(cp, codepoints_[i - 1])) {
      fonts_[i] = fonts_[i - 1];
      continue;
    }
    if (i > 0 && Neutral(hb_unicode_script(unicode, cp)) && faces_.Covers(fonts_[i - 1], bold, cp)) {
      fonts_[i] = fonts_[i - 1];
      continue;
    }
    const int f = faces_.FirstCovering(cp, bold);
    // When no font has the character, keeping the previous one avoids a needless split; at the
    // start of the text it is font 0.
    fonts_[i] = f >= 0 ? f : (i > 0 ? fonts_[i - 1] : 0);
  }
}

void TextShaper::SplitRuns() {
  // Runs of one level, font and script, in logical order.
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  logical_.clear();
  runLevels_.clear();
  scripts_.clear();
  runOf_.resize(codepoints_.size());
  for (size_t i = 0; i < codepoints_.size(); ++i) {
    const hb_script_t script = hb_unicode_script(unicode, codepoints_[i]);
    const auto last = scripts_.empty() ? HB_SCRIPT_UNKNOWN : static_cast<hb_script_t>(scripts_.back());
    const bool continues = !logical_.empty() && runLevels_.back() == levels_[i] &&
                           logical_.back().font == fonts_[i] &&
                           (Neutral(script) || Neutral(last) || last == script);
    if (continues) {
      logical_.back().end = static_cast<uint32_t>(i + 1);
      // A run that opened with neutral characters takes the first real script it meets: "(a"
      // starts as common and becomes Latin, after which a Cyrillic letter opens a new run.
      if (Neutral(last)) scripts_.back() = script;
    } else {
      ShapedRun run;
      run.font = static_cast<uint16_t>(fonts_[i]);
      run.rtl = (levels_[i] & 1) != 0;
      // Bounds are code point indices here; ShapeRun turns them into bytes on its own copy.
      run.begin = static_cast<uint32_t>(i);
      run.end = static_cast<uint32_t>(i + 1);
      logical_.push_back(run);
      runLevels_.push_back(levels_[i]);
      scripts_.push_back(script);
    }
    runOf_[i] = static_cast<int>(logical_.size() - 1);
  }
}

void TextShaper::VisualOrder() {
  // A run holds one level, so its characters stay together when the line is
  // reordered: the runs come in the order their characters are drawn.
  order_.clear();
  for (const int logical : visual_) {
    const int run = runOf_[static_cast<size_t>(logical)];
    // With visual_ 0, 1, 3, 2 and the last two characters in run 1, the runs seen are 0, 0, 1, 1,
    // so order_ becomes 0, 1.
    if (order_.empty() || order_.back() != run) order_.push_back(run);
  }
}

void TextShaper::ShapeRun(ShapedRun run, int index, std::string_view text, int pixelSize, bool bold,
                          float& pen, ShapedLine& out) {
  hb_font_t* font = faces_.Shaper(run.font, bold);
  hb_buffer_clear_contents(buffer_);
  // The whole text goes in with the run as a window on it, so HarfBuzz sees the neighbouring
  // letters when it joins, and clusters come back as indices into the full text.
  hb_buffer_add_utf32(buffer_, codepoints_.data(), static_cast<int>(codepoints_.size()), run.begin,
                      static_cast<int>(run.end - run.begin));
  hb_buffer_set_direction(buffer_, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  const auto script = static_cast<hb_script_t>(scripts_[static_cast<size_t>(index)]);
  if (!Neutral(script)) hb_buffer_set_script(buffer_, script);
  // Fills only what is still unset: the language, and the script of a run that is all neutral.
  hb_buffer_guess_segment_properties(buffer_);
  run.firstGlyph = static_cast<uint32_t>(out.glyphs.size());
  if (font) {
    // Positions come back in 1/64 pixel: size 20 sets a scale of 1280, and an advance of 672 is
    // 10.5 pixels.
    hb_font_set_scale(font, pixelSize * 64, pixelSize * 64);
    hb_shape(font, buffer_, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, nullptr);
    for (unsigned k = 0; k < count; ++k) {
      ShapedGlyph g;
      g.font = run.font;
      // After shaping, HarfBuzz's codepoint field holds the glyph id.
      g.glyph = info[k].codepoint;
      g.x = pen + static_cast<float>(pos[k].x_offset) / 64.0f;
      g.y = static_cast<float>(pos[k].y_offset) / 64.0f;
      g.advance = static_cast<float>(pos[k].x_advance) / 64.0f;
      g.cluster = bytes_[info[k].cluster];
      pen += g.advance;
      if (g.glyph == 0) ++out.missing;
      out.glyphs.push_back(g);
    }
  }
  run.glyphCount = static_cast<uint32_t>(out.glyphs.size()) - run.firstGlyph;
  run.begin = bytes_[run.begin];
  // The last run ends past the final entry of bytes_, so its end is the text's size.
  run.end = run.end < bytes_.size() ? bytes_[run.end] : static_cast<uint32_t>(text.size());
  out.runs.push_back(run);
}

// Needs i < text.size(). At least one byte is consumed per call, so loops over the text end even
// on bad input.
uint32_t NextCodepoint(std::string_view text, size_t& i) {
  const auto c0 = static_cast<unsigned char>(text[i++]);
  if (c0 < 0x80) return c0;
  int extra = 0;
  uint32_t cp = 0;
  if ((c0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = c0 & 0x1F;
  } else if ((c0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = c0 & 0x0F;
  } else if ((c0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = c0 & 0x07;
  } else {
    return 0xFFFD;
  }
  for (int k = 0; k < extra; ++k) {
    // The offending byte is left unread and starts the next character: C3 41 reads as U+FFFD, then
    // 'A'.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    // Each following byte adds six bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

size_t GraphemePrefix(std::string_view text, int maxCodepoints) {
  size_t cut = 0;
  uint32_t previous = 0;
  int count = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const uint32_t cp = NextCodepoint(text, i);
    // Moved before the limit is tested, so a character ending exactly at the limit is kept. For
    // "e", U+0301, "x", a limit of 2 gives 3 bytes; a limit of 1 gives 0, as the first character
    // does not fit.
    if (count > 0 && !Continues(cp, previous)) cut = at; // a character ended before this one
    if (++count > maxCodepoints) return cut;
    previous = cp;
  }
  return text.size();
}

} // namespace sdl

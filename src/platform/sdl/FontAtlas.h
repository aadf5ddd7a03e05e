#pragma once
// Text for the UI: lines shaped by TextShaper over the font chain (UiFontChain),
// and glyph images drawn by FreeType once per (font, glyph id, pixel size,
// outline) into the shared UI atlas.
#include "platform/gl/UiAtlas.h"
#include "platform/sdl/FontFaces.h"
#include "platform/sdl/TextShaper.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace sdl {

struct GlyphInfo {
  gl::AtlasRegion region; // empty for blanks
  int left = 0;           // from the pen position to the image's left edge
  int top = 0;            // from the baseline up to the image's top edge
};

class FontAtlas {
public:
  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Starts FreeType and opens the first font of the chain; false (logged) when none is usable.
  bool Init();
  bool ready() const { return ready_; }

  // One line shaped; the reference holds until TrimShapes.
  const ShapedLine& Shape(std::string_view text, int pixelSize, bool bold);
  void TrimShapes(size_t keep = 1024) { shaper_.Trim(keep); }
  // Missing font files are looked for again, changed ones read again, and every line
  // is shaped anew, so text drawn as boxes picks up a font that has arrived since.
  void FontsAdded() {
    faces_.ForgetMissing();
    shaper_.Trim(0);
  }
  // The glyph's image in `atlas` (added on first use), or null when it has none.
  const GlyphInfo* Glyph(const ShapedGlyph& glyph, int pixelSize, bool bold, int outline, gl::UiAtlas& atlas);
  // Metrics of the UI font (the chain's first).
  int LineHeight(int pixelSize, bool bold);
  int Ascent(int pixelSize, bool bold);
  // Height of a line's ink box (ascent + descent).
  int FontHeight(int pixelSize, bool bold);

  FontFaces& faces() { return faces_; }
  // Glyph images drawn so far (each once).
  size_t glyphsDrawn() const { return glyphs_.size(); }

private:
  struct Metrics {
    int ascent = 0, descent = 0, lineSkip = 0;
  };
  FontFaces faces_;
  TextShaper shaper_;
  bool ready_ = false;
  void* stroker_ = nullptr; // FT_Stroker
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;
  std::unordered_map<uint32_t, Metrics> metrics_;

  const Metrics& MetricsFor(int pixelSize, bool bold);
  GlyphInfo Draw(const ShapedGlyph& glyph, int pixelSize, bool bold, int outline, gl::UiAtlas& atlas);
};

} // namespace sdl

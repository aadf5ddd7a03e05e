/*
 * Turns shaped glyphs into images in the UI atlas and caches them, along with the line metrics of
 * each size and weight. Init must succeed before Shape or Glyph gives anything. A caller shapes a
 * line first, then asks Glyph for each of its glyphs; Draw runs only when the cache has no usable
 * entry. FreeType faces are shared by all sizes, so the pixel size is set again before each use.
 */
#include "platform/sdl/FontAtlas.h"

#include "platform/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>

namespace sdl {
namespace {
// Packs the glyph id into bits 0 to 31, the font into 32 to 39, the size into 40 to 49, bold into
// 50 and the outline into 51 to 56. Keys stay distinct for sizes up to 1023 and outlines up to 63;
// a wider range needs wider fields.
uint64_t GlyphKey(const ShapedGlyph& g, int pixelSize, bool bold, int outline) {
  return static_cast<uint64_t>(g.glyph) | (static_cast<uint64_t>(g.font & 0xFF) << 32) |
         (static_cast<uint64_t>(pixelSize & 0x3FF) << 40) | (static_cast<uint64_t>(bold) << 50) |
         (static_cast<uint64_t>(outline & 0x3F) << 51);
}
} // namespace

FontAtlas::FontAtlas() : shaper_(faces_) {}

FontAtlas::~FontAtlas() {
  // This body runs before the members are destroyed, so the stroker goes while the library in
  // faces_ is still alive.
  if (stroker_) FT_Stroker_Done(static_cast<FT_Stroker>(stroker_));
}

bool FontAtlas::Init() {
  if (!faces_.Init()) return false;
  FT_Stroker stroker = nullptr;
  // A missing stroker does not fail Init: Draw then renders outlined glyphs as plain ones.
  if (FT_Stroker_New(faces_.library(), &stroker) == 0) stroker_ = stroker;
  ready_ = true;
  return true;
}

const ShapedLine& FontAtlas::Shape(std::string_view text, int pixelSize, bool bold) {
  static const ShapedLine kNothing;
  if (!ready_) return kNothing;
  return shaper_.Shape(text, pixelSize, bold);
}

const FontAtlas::Metrics& FontAtlas::MetricsFor(int pixelSize, bool bold) {
  const uint32_t key = static_cast<uint32_t>(pixelSize) | (bold ? 0x10000u : 0u);
  auto it = metrics_.find(key);
  if (it != metrics_.end()) return it->second;
  Metrics m{pixelSize, 0, pixelSize};
  FT_Face face = nullptr;
  // The first face that opens sets the metrics, whichever font later draws the glyphs, so fallback
  // text does not change the line height.
  for (int i = 0; i < faces_.count() && !face; ++i) face = faces_.Drawer(i, bold);
  if (face && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0) {
    // FreeType gives these in 1/64 pixel: 832 becomes 13. The descender is negative below the
    // baseline, hence the sign change for descent.
    m.ascent = static_cast<int>(std::lround(face->size->metrics.ascender / 64.0));
    m.descent = static_cast<int>(std::lround(-face->size->metrics.descender / 64.0));
    m.lineSkip = static_cast<int>(std::lround(face->size->metrics.height / 64.0));
  }
  return metrics_.emplace(key, m).first->second;
}

int FontAtlas::LineHeight(int pixelSize, bool bold) { return MetricsFor(pixelSize, bold).lineSkip; }
int FontAtlas::Ascent(int pixelSize, bool bold) { return MetricsFor(pixelSize, bold).ascent; }
int FontAtlas::FontHeight(int pixelSize, bool bold) {
  const Metrics& m = MetricsFor(pixelSize, bold);
  return m.ascent + m.descent;
}

const GlyphInfo* FontAtlas::Glyph(const ShapedGlyph& glyph, int pixelSize, bool bold, int outline,
                                  gl::UiAtlas& atlas) {
  if (!ready_) return nullptr;
  const uint64_t key = GlyphKey(glyph, pixelSize, bold, outline);
  auto it = glyphs_.find(key);
  // An entry without a region is a blank or a glyph that could not be drawn, and is kept as the
  // answer. One with a region counts only while the atlas still holds it; otherwise it is drawn
  // again.
  if (it != glyphs_.end() && (!it->second.region.valid() || atlas.Current(it->second.region)))
    return &it->second;
  const GlyphInfo info = Draw(glyph, pixelSize, bold, outline, atlas);
  return &glyphs_.insert_or_assign(key, info).first->second;
}

GlyphInfo FontAtlas::Draw(const ShapedGlyph& glyph, int pixelSize, bool bold, int outline,
                          gl::UiAtlas& atlas) {
  GlyphInfo info;
  FT_Face face = faces_.Drawer(glyph.font, bold);
  if (!face || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return info;
  if (FT_Load_Glyph(face, glyph.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return info;
  if (outline > 0 && stroker_ && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Glyph image = nullptr;
    if (FT_Get_Glyph(face->glyph, &image) != 0) return info;
    auto* stroker = static_cast<FT_Stroker>(stroker_);
    // The radius is in 1/64 pixel too, so an outline of 2 passes 128 and grows the glyph by 2
    // pixels on each side.
    FT_Stroker_Set(stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // The outer border alone is kept, which renders as a filled, fattened glyph. Both calls
    // replace `image` and free the one before it, so the single FT_Done_Glyph below is enough on
    // success and on failure.
    if (FT_Glyph_StrokeBorder(&image, stroker, 0, 1) == 0 &&
        FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
      auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(image);
      const FT_Bitmap& b = bitmap->bitmap;
      if (b.width > 0 && b.rows > 0 && b.pixel_mode == FT_PIXEL_MODE_GRAY)
        info.region =
            atlas.AddAlpha(static_cast<int>(b.width), static_cast<int>(b.rows), b.buffer, b.pitch, 1, 0);
      info.left = bitmap->left;
      info.top = bitmap->top;
    }
    FT_Done_Glyph(image);
    return info;
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return info;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.width > 0 && b.rows > 0 && b.pixel_mode == FT_PIXEL_MODE_GRAY)
    info.region =
        atlas.AddAlpha(static_cast<int>(b.width), static_cast<int>(b.rows), b.buffer, b.pitch, 1, 0);
  info.left = face->glyph->bitmap_left;
  info.top = face->glyph->bitmap_top;
  return info;
}

} // namespace sdl

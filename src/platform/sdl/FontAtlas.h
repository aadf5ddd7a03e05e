#pragma once
// Glyphs for the UI: SDL2_ttf renders each (font, pixel size, outline, code
// point) once into the shared UI atlas. The rounded game font is Comfortaa;
// glyphs it lacks (names players type) come from DejaVu Sans.
#include "platform/gl/UiAtlas.h"

#include <cstdint>
#include <string>
#include <unordered_map>

typedef struct _TTF_Font TTF_Font;

namespace sdl {

struct GlyphInfo {
  gl::AtlasRegion region; // empty for blanks
  int advance = 0;        // pixels
  int offsetX = 0;        // from the pen position to the image's left edge
};

class FontAtlas {
public:
  FontAtlas() = default;
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Starts SDL_ttf and finds the font files; false (logged) when none is usable.
  bool Init();

  // The glyph's image in `atlas` (added on first use), or null when no font has it.
  const GlyphInfo* Glyph(uint32_t codepoint, int pixelSize, bool bold, int outline, gl::UiAtlas& atlas);
  int LineHeight(int pixelSize, bool bold);
  // Height of the glyph images (ascent + descent).
  int FontHeight(int pixelSize, bool bold);

  static const char* kRegularPath;
  static const char* kBoldPath;
  static const char* kFallbackPath;
  static const char* kFallbackBoldPath;

private:
  struct Faces {
    TTF_Font* main = nullptr;
    TTF_Font* fallback = nullptr;
  };
  bool ready_ = false;
  bool ttfStarted_ = false;
  std::string regular_, bold_, fallback_, fallbackBold_;
  std::unordered_map<uint64_t, Faces> faces_;
  std::unordered_map<uint64_t, GlyphInfo> glyphs_;

  Faces& FacesFor(int pixelSize, bool bold, int outline);
};

// Decodes one UTF-8 code point at `i` and advances it; bad bytes read as U+FFFD.
uint32_t NextCodepoint(const std::string& text, size_t& i);

} // namespace sdl

#include "platform/sdl/FontAtlas.h"

#include "platform/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>

namespace sdl {

const char* FontAtlas::kRegularPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
const char* FontAtlas::kBoldPath = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
const char* FontAtlas::kFallbackPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* FontAtlas::kFallbackBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

namespace {
uint64_t FaceKey(int pixelSize, bool bold, int outline) {
  return static_cast<uint64_t>(pixelSize) | (static_cast<uint64_t>(bold) << 12) |
         (static_cast<uint64_t>(outline) << 13);
}
std::string Existing(const char* path) { return std::filesystem::exists(path) ? path : ""; }
} // namespace

FontAtlas::~FontAtlas() {
  for (auto& [key, f] : faces_) {
    if (f.main) TTF_CloseFont(f.main);
    if (f.fallback) TTF_CloseFont(f.fallback);
  }
  if (ttfStarted_) TTF_Quit();
}

bool FontAtlas::Init() {
  if (TTF_Init() != 0) {
    spdlog::error("ui: SDL_ttf does not start: {}", TTF_GetError());
    return false;
  }
  ttfStarted_ = true;
  regular_ = Existing(kRegularPath);
  bold_ = Existing(kBoldPath);
  fallback_ = Existing(kFallbackPath);
  fallbackBold_ = Existing(kFallbackBoldPath);
  if (bold_.empty()) bold_ = regular_;
  if (fallbackBold_.empty()) fallbackBold_ = fallback_;
  if (regular_.empty()) {
    regular_ = fallback_;
    bold_ = fallbackBold_;
  }
  if (regular_.empty()) {
    spdlog::error("ui: no font found (install fonts-comfortaa or fonts-dejavu-core)");
    return false;
  }
  ready_ = true;
  return true;
}

FontAtlas::Faces& FontAtlas::FacesFor(int pixelSize, bool bold, int outline) {
  Faces& f = faces_[FaceKey(pixelSize, bold, outline)];
  if (!f.main && !f.fallback) {
    f.main = TTF_OpenFont((bold ? bold_ : regular_).c_str(), pixelSize);
    const std::string& fb = bold ? fallbackBold_ : fallback_;
    if (!fb.empty()) f.fallback = TTF_OpenFont(fb.c_str(), pixelSize);
    for (TTF_Font* font : {f.main, f.fallback}) {
      if (!font) continue;
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
      if (outline > 0) TTF_SetFontOutline(font, outline);
    }
    if (!f.main) spdlog::warn("ui: cannot open font at {} px: {}", pixelSize, TTF_GetError());
  }
  return f;
}

int FontAtlas::LineHeight(int pixelSize, bool bold) {
  if (!ready_) return pixelSize;
  Faces& f = FacesFor(pixelSize, bold, 0);
  TTF_Font* font = f.main ? f.main : f.fallback;
  return font ? TTF_FontLineSkip(font) : pixelSize;
}

int FontAtlas::FontHeight(int pixelSize, bool bold) {
  if (!ready_) return pixelSize;
  Faces& f = FacesFor(pixelSize, bold, 0);
  TTF_Font* font = f.main ? f.main : f.fallback;
  return font ? TTF_FontHeight(font) : pixelSize;
}

const GlyphInfo* FontAtlas::Glyph(uint32_t cp, int pixelSize, bool bold, int outline, gl::UiAtlas& atlas) {
  if (!ready_) return nullptr;
  const uint64_t key = static_cast<uint64_t>(cp) | (FaceKey(pixelSize, bold, outline) << 24);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end() && (!it->second.region.valid() || atlas.Current(it->second.region)))
    return &it->second;

  Faces& f = FacesFor(pixelSize, bold, outline);
  TTF_Font* font = nullptr;
  if (f.main && TTF_GlyphIsProvided32(f.main, cp))
    font = f.main;
  else if (f.fallback && TTF_GlyphIsProvided32(f.fallback, cp))
    font = f.fallback;
  if (!font) {
    if (cp == '?') return nullptr;
    return Glyph('?', pixelSize, bold, outline, atlas);
  }
  GlyphInfo info;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance);
  info.advance = advance;
  if (cp != ' ' && cp != '\t') {
    const SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, white)) {
      if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0)) {
        SDL_LockSurface(rgba);
        info.region =
            atlas.AddAlpha(rgba->w, rgba->h, static_cast<const uint8_t*>(rgba->pixels), rgba->pitch, 4, 3);
        SDL_UnlockSurface(rgba);
        SDL_FreeSurface(rgba);
      }
      SDL_FreeSurface(s);
    }
    info.offsetX = -outline;
  }
  auto [slot, inserted] = glyphs_.insert_or_assign(key, info);
  (void)inserted;
  return &slot->second;
}

uint32_t NextCodepoint(const std::string& text, size_t& i) {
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
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

} // namespace sdl

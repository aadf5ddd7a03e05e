#include "platform/sdl/FontFaces.h"

#include "platform/log.h"
#include "platform/sdl/FontFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <cstdio>

namespace sdl {
namespace {
bool ReadFile(const char* path, std::vector<char>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[1 << 16];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return !out.empty();
}
} // namespace

FontFaces::FontFaces() = default;

FontFaces::~FontFaces() {
  for (Face& f : faces_) {
    if (f.shaper) hb_font_destroy(f.shaper);
    if (f.drawer) FT_Done_Face(f.drawer);
  }
  if (library_) FT_Done_FreeType(library_);
}

bool FontFaces::Init() {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    spdlog::error("ui: FreeType does not start");
    return false;
  }
  for (const FontFile& file : UiFontChain()) {
    faces_.push_back({file.regular});
    faces_.push_back({file.bold ? file.bold : file.regular});
  }
  for (int i = 0; i < count(); ++i)
    if (Open(i, false)) return true;
  spdlog::error("ui: no font found (install fonts-comfortaa or fonts-dejavu-core)");
  return false;
}

FontFaces::Face* FontFaces::Open(int index, bool bold) {
  if (index < 0 || index >= count()) return nullptr;
  Face& f = faces_[static_cast<size_t>(index * 2 + (bold ? 1 : 0))];
  if (f.tried) return f.shaper ? &f : nullptr;
  f.tried = true;
  if (!ReadFile(f.path, f.bytes)) {
    spdlog::warn("ui: font {} is missing; text in its scripts falls back", f.path);
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(f.bytes.data()),
                         static_cast<FT_Long>(f.bytes.size()), 0, &face) != 0) {
    spdlog::warn("ui: font {} does not open", f.path);
    return nullptr;
  }
  hb_blob_t* blob = hb_blob_create(f.bytes.data(), static_cast<unsigned>(f.bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  f.shaper = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
  f.drawer = face;
  return &f;
}

void FontFaces::ForgetMissing() {
  for (Face& f : faces_)
    if (f.tried && !f.shaper) {
      f.tried = false;
      f.bytes.clear();
    }
}

hb_font_t* FontFaces::Shaper(int index, bool bold) {
  Face* f = Open(index, bold);
  return f ? f->shaper : nullptr;
}

FT_Face FontFaces::Drawer(int index, bool bold) {
  Face* f = Open(index, bold);
  return f ? f->drawer : nullptr;
}

const char* FontFaces::Path(int index, bool bold) const {
  if (index < 0 || index >= count()) return "";
  return faces_[static_cast<size_t>(index * 2 + (bold ? 1 : 0))].path;
}

bool FontFaces::Covers(int index, bool bold, uint32_t codepoint) {
  hb_font_t* font = Shaper(index, bold);
  hb_codepoint_t glyph = 0;
  return font && hb_font_get_nominal_glyph(font, codepoint, &glyph) && glyph != 0;
}

int FontFaces::FirstCovering(uint32_t codepoint, bool bold) {
  for (int i = 0; i < count(); ++i)
    if (Covers(i, bold, codepoint)) return i;
  return -1;
}

} // namespace sdl

/*
 * Opens each font file at most once per slot and hands out its HarfBuzz and FreeType faces. Init
 * starts the library and fills the slots, two per chain entry; after that Shaper, Drawer and
 * Covers go through Open, which reads a file at first need and remembers failures. ForgetMissing
 * resets slots so that Open tries them again. Both faces read straight from the slot's bytes, so
 * these must stay unchanged until Close has destroyed the faces.
 */
#include "platform/sdl/FontFaces.h"

#include "platform/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifdef __EMSCRIPTEN__
// FreeType's module classes (FT_USE_MODULE in its ftmodule.h), for the page's own set below.
extern "C" {
extern const FT_Module_Class sfnt_module_class;
extern const FT_Module_Class tt_driver_class;
extern const FT_Module_Class autofit_module_class;
extern const FT_Module_Class ft_smooth_renderer_class;
}
#endif

namespace sdl {
namespace {
// Appends to `out`, so the caller passes an empty vector. An empty file counts as missing.
bool ReadFile(const char* path, std::vector<char>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char buffer[1 << 16];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return !out.empty();
}

#ifdef __EMSCRIPTEN__
// The page starts FreeType with only what the chain's fonts are drawn with: TrueType
// outlines (sfnt, truetype), light hinting, which FreeType always leaves to the
// auto-hinter (autofit), and grey rendering (smooth). FT_Init_FreeType would link every
// driver FreeType has (CFF, Type 1, PCF, BDF, ...): some 300 kB of the page's wasm.
void* Allocate(FT_Memory, long size) { return std::malloc(static_cast<size_t>(size)); }
void Release(FT_Memory, void* block) { std::free(block); }
void* Reallocate(FT_Memory, long, long size, void* block) {
  return std::realloc(block, static_cast<size_t>(size));
}
// FreeType keeps a pointer to this record for the library's whole life, so it has to be static.
FT_MemoryRec_ gMemory{nullptr, Allocate, Release, Reallocate};

FT_Error StartFreeType(FT_Library* library) {
  if (FT_Error e = FT_New_Library(&gMemory, library)) return e;
  for (const FT_Module_Class* module :
       {&sfnt_module_class, &tt_driver_class, &autofit_module_class, &ft_smooth_renderer_class}) {
    if (FT_Error e = FT_Add_Module(*library, module)) {
      // Also releases the modules added before the one that failed.
      FT_Done_Library(*library);
      *library = nullptr;
      return e;
    }
  }
  return 0;
}
// FT_Done_FreeType would free the memory record as well, and here that is the static gMemory.
void StopFreeType(FT_Library library) { FT_Done_Library(library); }
#else
FT_Error StartFreeType(FT_Library* library) { return FT_Init_FreeType(library); }
void StopFreeType(FT_Library library) { FT_Done_FreeType(library); }
#endif
} // namespace

// The span is not a copy: the table and its path strings must outlive this object.
FontFaces::FontFaces(std::span<const FontFile> chain) : chain_(chain) {}

FontFaces::~FontFaces() {
  // Faces go before the library, which would otherwise destroy the FreeType faces itself and leave
  // Close with dangling pointers.
  for (Face& f : faces_) Close(f);
  if (library_) StopFreeType(library_);
}

void FontFaces::Close(Face& f) {
  if (f.shaper) hb_font_destroy(f.shaper);
  if (f.drawer) FT_Done_Face(f.drawer);
  f.shaper = nullptr;
  f.drawer = nullptr;
  f.bytes.clear();
  f.bytes.shrink_to_fit();
  f.tried = false;
}

bool FontFaces::Init() {
  if (StartFreeType(&library_) != 0) {
    library_ = nullptr;
    spdlog::error("ui: FreeType does not start");
    return false;
  }
  for (const FontFile& file : chain_) {
    faces_.push_back({file.regular});
    // Without a bold file the slot repeats the regular path, so bold lookups need no special case;
    // the file is then read separately for each slot.
    faces_.push_back({file.bold ? file.bold : file.regular});
  }
  // Stops at the first regular face that opens; the others wait until they are needed.
  for (int i = 0; i < count(); ++i)
    if (Open(i, false)) return true;
  spdlog::error("ui: no font found (install fonts-comfortaa or fonts-dejavu-core)");
  return false;
}

FontFaces::Face* FontFaces::Open(int index, bool bold) {
  if (index < 0 || index >= count()) return nullptr;
  // Regular and bold alternate: index 2 in bold is slot 5.
  Face& f = faces_[static_cast<size_t>(index * 2 + (bold ? 1 : 0))];
  if (f.tried) return f.shaper ? &f : nullptr;
  // Set before the attempt, so a failure is logged once and later calls return null without
  // touching the disk.
  f.tried = true;
  if (!ReadFile(f.path, f.bytes)) {
    if (lacking_)
      spdlog::debug("ui: font {} is not here yet", f.path);
    else
      spdlog::warn("ui: font {} is missing; text in its scripts falls back", f.path);
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(f.bytes.data()),
                         static_cast<FT_Long>(f.bytes.size()), 0, &face) != 0) {
    spdlog::warn("ui: font {} does not open", f.path);
    return nullptr;
  }
  // No copy and no destroy callback: the vector keeps ownership of the bytes.
  hb_blob_t* blob = hb_blob_create(f.bytes.data(), static_cast<unsigned>(f.bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  f.shaper = hb_font_create(hbFace);
  // The font holds its own reference to the face, and the face to the blob, so dropping these two
  // leaves hb_font_destroy to free the whole chain.
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
  f.drawer = face;
  return &f;
}

void FontFaces::ForgetMissing() {
  for (Face& f : faces_) {
    if (!f.tried) continue;
    if (!f.shaper) {
      f.tried = false;
      // Bytes remain here when a file was read but did not open; ReadFile would append to them.
      f.bytes.clear();
      continue;
    }
    // A file of another size is another file (the sizes of a subset and its full face
    // always differ); one that is gone keeps the face that was read.
    std::error_code ec;
    const auto size = std::filesystem::file_size(f.path, ec);
    // Pointers got earlier from Shaper or Drawer for this slot are dead after this, so callers
    // must fetch them again.
    if (!ec && size != f.bytes.size()) Close(f);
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
  // Glyph 0 is the font's "missing character" box, so it does not count as coverage.
  return font && hb_font_get_nominal_glyph(font, codepoint, &glyph) && glyph != 0;
}

int FontFaces::FirstCovering(uint32_t codepoint, bool bold) {
  for (int i = 0; i < count(); ++i)
    if (Covers(i, bold, codepoint)) return i;
  // Called on every failed lookup, so the listener can hear the same code point repeatedly.
  if (lacking_) lacking_(codepoint);
  return -1;
}

} // namespace sdl

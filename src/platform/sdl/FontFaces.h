#pragma once
// The UI's font files opened once, each for both jobs: a HarfBuzz face for shaping
// and coverage, and a FreeType face (from the same bytes) for drawing glyphs.
// Faces open on first need, in the order of UiFontChain(); a missing file is
// logged once and skipped.
#include "platform/sdl/FontFiles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

typedef struct hb_font_t hb_font_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace sdl {

class FontFaces {
public:
  // Told a code point that no face of the chain has (as far as the files on disk go).
  using LackingListener = void (*)(uint32_t codepoint);

  explicit FontFaces(std::span<const FontFile> chain = UiFontChain());
  ~FontFaces();
  FontFaces(const FontFaces&) = delete;
  FontFaces& operator=(const FontFaces&) = delete;

  // False when FreeType does not start or the chain has no usable font.
  bool Init();
  // Faces per weight: index = chain position; the same index is used for bold.
  int count() const { return static_cast<int>(faces_.size() / 2); }
  // The face at `index` (bold or regular), or null when its file is missing.
  hb_font_t* Shaper(int index, bool bold);
  FT_Face Drawer(int index, bool bold);
  // Path of the file behind a face (for tests comparing with plain HarfBuzz).
  const char* Path(int index, bool bold) const;
  // The first face of the chain with a glyph for `codepoint`, or -1 (told to the
  // lacking listener).
  int FirstCovering(uint32_t codepoint, bool bold);
  bool Covers(int index, bool bold, uint32_t codepoint);
  FT_Library library() const { return library_; }
  // Files may still arrive (the page fetches a script's fonts when the game lacks a
  // character of it): missing files are expected, not warned about, and every code
  // point no face has is told to `listener`. Null: none of that (the desktop).
  void SetLackingListener(LackingListener listener) { lacking_ = listener; }
  // Faces whose file was missing are tried again at their next need, and faces whose
  // file has changed since it was read (the full face written over a subset of it) are
  // read again. The caller shapes its text anew; glyph images drawn so far stay right
  // only when the new file keeps the old one's glyph ids, as the page's subsets do.
  void ForgetMissing();

private:
  struct Face {
    const char* path = nullptr;
    bool tried = false;
    std::vector<char> bytes;
    hb_font_t* shaper = nullptr;
    FT_Face drawer = nullptr;
  };
  std::span<const FontFile> chain_;
  FT_Library library_ = nullptr;
  std::vector<Face> faces_; // regular, bold, regular, bold, ...
  LackingListener lacking_ = nullptr;

  void Close(Face& f);

  Face* Open(int index, bool bold);
};

} // namespace sdl

#pragma once
// The UI's font files opened once, each for both jobs: a HarfBuzz face for shaping
// and coverage, and a FreeType face (from the same bytes) for drawing glyphs.
// Faces open on first need, in the order of UiFontChain(); a missing file is
// logged once and skipped.
#include <cstdint>
#include <memory>
#include <vector>

typedef struct hb_font_t hb_font_t;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace sdl {

class FontFaces {
public:
  FontFaces();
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
  // The first face of the chain with a glyph for `codepoint`, or -1.
  int FirstCovering(uint32_t codepoint, bool bold);
  bool Covers(int index, bool bold, uint32_t codepoint);
  FT_Library library() const { return library_; }
  // Faces whose file was missing are tried again at their next need.
  void ForgetMissing();

private:
  struct Face {
    const char* path = nullptr;
    bool tried = false;
    std::vector<char> bytes;
    hb_font_t* shaper = nullptr;
    FT_Face drawer = nullptr;
  };
  FT_Library library_ = nullptr;
  std::vector<Face> faces_; // regular, bold, regular, bold, ...

  Face* Open(int index, bool bold);
};

} // namespace sdl

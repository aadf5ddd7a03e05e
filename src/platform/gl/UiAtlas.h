#pragma once
// One texture page for everything 2D: glyphs, sprites and a white texel for plain
// shapes, so a whole UI draws in a handful of calls. Regions are packed in
// shelves; when the page is full it is cleared and callers re-add what they need
// (their cached regions carry the page's generation).
//
// Memory: the page starts a few rows short of its full height and grows (cleared, a
// new generation) the first time it fills, since most screens use a third of it. The
// pixels live on the GPU only: what was added since the last bind waits in a small
// staging buffer and goes up region by region.
#include "platform/maths.h"

#include <cstdint>
#include <vector>

namespace gl {

struct AtlasRegion {
  Vec2 uv0{0, 0}, uv1{0, 0};
  int width = 0, height = 0;
  uint32_t generation = 0; // page generation the region belongs to
  bool valid() const { return width > 0; }
};

class UiAtlas {
public:
  // A page `size` texels wide that grows to `size` rows, starting at `firstRows`.
  explicit UiAtlas(int size = 2048, int firstRows = 1024);
  ~UiAtlas();
  UiAtlas(const UiAtlas&) = delete;
  UiAtlas& operator=(const UiAtlas&) = delete;

  // Copies an RGBA8 image (rows of `stride` bytes) in; an invalid region when it
  // does not fit even in an empty page.
  AtlasRegion Add(int width, int height, const uint8_t* rgba, int stride);
  // Same, from a single alpha channel (glyphs): white with that alpha.
  AtlasRegion AddAlpha(int width, int height, const uint8_t* alpha, int stride, int pixelBytes,
                       int alphaOffset);
  bool Current(const AtlasRegion& r) const { return r.valid() && r.generation == generation_; }
  Vec2 whiteUv() const { return whiteUv_; }
  uint32_t generation() const { return generation_; }
  int width() const { return size_; }
  int height() const { return rows_; } // the page's rows now
  // Bytes waiting for the next bind (for tests of what the page keeps).
  size_t stagedBytes() const { return staged_.size(); }

  // Uploads what changed and binds the page to texture unit 0 (GL thread only).
  unsigned Bind();

private:
  struct Upload {
    int x, y, w, h;
    size_t offset; // into staged_, rows of w * 4 bytes
  };
  int size_;
  int rows_;
  std::vector<uint8_t> staged_;
  std::vector<Upload> uploads_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
  uint32_t generation_ = 1;
  unsigned texture_ = 0;
  int textureRows_ = 0; // rows of the GL page as made; 0 when it must be made (cleared)
  Vec2 whiteUv_{0, 0};

  void Clear();
  bool Place(int w, int h, int& x, int& y);
  uint8_t* Stage(int x, int y, int w, int h);
  void MakePage();
};

} // namespace gl

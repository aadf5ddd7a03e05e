/*
 * Packs images into one CPU-described page and sends them to GL lazily. Adding an image reserves a
 * place on the current shelf, copies its pixels into a staging buffer and queues an upload;
 * binding then creates or rebuilds the texture if needed and plays the queue. A full page is
 * cleared, and grown if it can, which raises the generation and so outdates the regions handed out
 * before. Texture coordinates depend on the page's row count, so they hold for one generation
 * only.
 */
#include "platform/gl/UiAtlas.h"

#include "platform/log.h"

#include "platform/gl/GlApi.h"

#include <algorithm>
#include <cstring>

namespace gl {
namespace {
// Clear texels kept to the right of and above each region, so linear filtering at an edge does not
// pick up a neighbour.
constexpr int kPad = 2;
// Staging kept between binds; a burst bigger than this (a refilled page) is let go.
constexpr size_t kKeptStagingBytes = 256u * 1024u;
constexpr int kZeroStripRows = 32;
} // namespace

// The page needs at least 4 rows for the white block that Clear stages, and `size` must be at
// least 4 for the clamp to be valid.
UiAtlas::UiAtlas(int size, int firstRows) : size_(size), rows_(std::clamp(firstRows, 4, size)) { Clear(); }

UiAtlas::~UiAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void UiAtlas::Clear() {
  staged_.clear();
  uploads_.clear();
  textureRows_ = 0; // the GL page is made again, empty
  // A 4x4 white block whose centre texel is the plain-shape texel.
  std::memset(Stage(0, 0, 4, 4), 255, 4u * 4u * 4u);
  // Coordinate 2 is the corner shared by four white texels, so linear filtering there still gives
  // pure white. The v part changes when the page grows.
  whiteUv_ = Vec2(2.0f / static_cast<float>(size_), 2.0f / static_cast<float>(rows_));
  shelfX_ = 4 + kPad;
  shelfY_ = 0;
  shelfH_ = 4;
  ++generation_;
}

// Fills the current shelf left to right and opens a new one above it when the width runs out. With
// a 2048 page and the shelf at x = 2000, a 60 wide region needs 2062, so it starts at x = 0 on the
// next shelf. A failure may already have moved the shelf; AddAlpha clears the page after one.
bool UiAtlas::Place(int w, int h, int& x, int& y) {
  if (w + kPad > size_ || h + kPad > rows_) return false;
  if (shelfX_ + w + kPad > size_) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > rows_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// The pointer holds only until the next Stage call, since growing the buffer can move it. Uploads
// keep offsets for the same reason.
uint8_t* UiAtlas::Stage(int x, int y, int w, int h) {
  const size_t offset = staged_.size();
  staged_.resize(offset + static_cast<size_t>(w) * static_cast<size_t>(h) * 4u);
  uploads_.push_back({x, y, w, h, offset});
  return staged_.data() + offset;
}

AtlasRegion UiAtlas::Add(int width, int height, const uint8_t* rgba, int stride) {
  return AddAlpha(width, height, rgba, stride, 4, -1);
}

AtlasRegion UiAtlas::AddAlpha(int width, int height, const uint8_t* src, int stride, int pixelBytes,
                              int alphaOffset) {
  if (width <= 0 || height <= 0 || !src) return {};
  int x = 0, y = 0;
  if (!Place(width, height, x, y)) {
    if (rows_ < size_) {
      // Doubles until the height fits or the full size is reached: from 256 rows, a 900 high image
      // needs 902, giving 512, then 1024.
      int grown = std::min(size_, rows_ * 2);
      while (grown < size_ && height + kPad > grown) grown = std::min(size_, grown * 2);
      rows_ = grown;
      spdlog::debug("ui: atlas page full, growing it to {} rows", rows_);
    } else {
      spdlog::debug("ui: atlas page full, starting a fresh one");
    }
    // Must follow the change of rows_, because the white texel's coordinate is worked out from it.
    Clear();
    if (!Place(width, height, x, y)) return {};
  }
  uint8_t* out = Stage(x, y, width, height);
  const size_t rowBytes = static_cast<size_t>(width) * 4u;
  for (int row = 0; row < height; ++row, out += rowBytes) {
    const uint8_t* in = src + static_cast<ptrdiff_t>(row) * stride;
    if (alphaOffset < 0) {
      std::memcpy(out, in, rowBytes);
    } else {
      for (int col = 0; col < width; ++col) {
        out[col * 4 + 0] = out[col * 4 + 1] = out[col * 4 + 2] = 255;
        out[col * 4 + 3] = in[col * pixelBytes + alphaOffset];
      }
    }
  }
  AtlasRegion r;
  const Vec2 k(1.0f / static_cast<float>(size_), 1.0f / static_cast<float>(rows_));
  r.uv0 = Vec2(static_cast<float>(x), static_cast<float>(y)) * k;
  r.uv1 = Vec2(static_cast<float>(x + width), static_cast<float>(y + height)) * k;
  r.width = width;
  r.height = height;
  r.generation = generation_;
  return r;
}

// An empty page of the current size: the gaps between regions must read as clear,
// since filtering at a region's edge reaches into them.
void UiAtlas::MakePage() {
  // A null pointer allocates the page with undefined contents, so it is zeroed in strips: a 2048
  // wide page takes a 256 KiB buffer instead of 8 MiB for 1024 rows.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, rows_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const int strip = std::min(kZeroStripRows, rows_);
  const std::vector<uint8_t> zeros(static_cast<size_t>(size_) * static_cast<size_t>(strip) * 4u, 0);
  for (int y = 0; y < rows_; y += strip)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, size_, std::min(strip, rows_ - y), GL_RGBA, GL_UNSIGNED_BYTE,
                    zeros.data());
  textureRows_ = rows_;
}

unsigned UiAtlas::Bind() {
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (uploads_.empty() && textureRows_ == rows_) return texture_;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Before the queued uploads, as the zero fill would wipe them.
  if (textureRows_ != rows_) MakePage();
  for (const Upload& u : uploads_)
    glTexSubImage2D(GL_TEXTURE_2D, 0, u.x, u.y, u.w, u.h, GL_RGBA, GL_UNSIGNED_BYTE,
                    staged_.data() + u.offset);
  uploads_.clear();
  if (staged_.capacity() > kKeptStagingBytes) {
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint8_t>().swap(staged_);
  } else {
    staged_.clear();
  }
  return texture_;
}

} // namespace gl

#include "platform/gl/UiAtlas.h"

#include "platform/log.h"

#include "platform/gl/GlApi.h"

#include <algorithm>
#include <cstring>

namespace gl {
namespace {
constexpr int kPad = 2;
}

UiAtlas::UiAtlas(int size) : size_(size) { Clear(); }

UiAtlas::~UiAtlas() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void UiAtlas::Clear() {
  pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_) * 4u, 0);
  // A 4x4 white block whose centre texel is the plain-shape texel.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) std::memset(&pixels_[(static_cast<size_t>(y) * size_ + x) * 4], 255, 4);
  whiteUv_ = Vec2(2.0f / static_cast<float>(size_));
  shelfX_ = 4 + kPad;
  shelfY_ = 0;
  shelfH_ = 4;
  dirtyY0_ = 0;
  dirtyY1_ = size_;
  ++generation_;
}

bool UiAtlas::Place(int w, int h, int& x, int& y) {
  if (w + kPad > size_ || h + kPad > size_) return false;
  if (shelfX_ + w + kPad > size_) {
    shelfY_ += shelfH_ + kPad;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  if (shelfY_ + h + kPad > size_) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + kPad;
  shelfH_ = std::max(shelfH_, h);
  dirtyY0_ = std::min(dirtyY0_, y);
  dirtyY1_ = std::max(dirtyY1_, y + h);
  return true;
}

AtlasRegion UiAtlas::Add(int width, int height, const uint8_t* rgba, int stride) {
  return AddAlpha(width, height, rgba, stride, 4, -1);
}

AtlasRegion UiAtlas::AddAlpha(int width, int height, const uint8_t* src, int stride, int pixelBytes,
                              int alphaOffset) {
  if (width <= 0 || height <= 0 || !src) return {};
  int x = 0, y = 0;
  if (!Place(width, height, x, y)) {
    spdlog::debug("ui: atlas page full, starting a fresh one");
    Clear();
    if (!Place(width, height, x, y)) return {};
  }
  for (int row = 0; row < height; ++row) {
    const uint8_t* in = src + static_cast<ptrdiff_t>(row) * stride;
    uint8_t* out = &pixels_[(static_cast<size_t>(y + row) * size_ + x) * 4];
    if (alphaOffset < 0) {
      std::memcpy(out, in, static_cast<size_t>(width) * 4u);
    } else {
      for (int col = 0; col < width; ++col) {
        out[col * 4 + 0] = out[col * 4 + 1] = out[col * 4 + 2] = 255;
        out[col * 4 + 3] = in[col * pixelBytes + alphaOffset];
      }
    }
  }
  const float k = 1.0f / static_cast<float>(size_);
  AtlasRegion r;
  r.uv0 = Vec2(static_cast<float>(x), static_cast<float>(y)) * k;
  r.uv1 = Vec2(static_cast<float>(x + width), static_cast<float>(y + height)) * k;
  r.width = width;
  r.height = height;
  r.generation = generation_;
  return r;
}

unsigned UiAtlas::Bind() {
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  if (dirtyY1_ > dirtyY0_) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, dirtyY0_, size_, dirtyY1_ - dirtyY0_, GL_RGBA, GL_UNSIGNED_BYTE,
                    &pixels_[static_cast<size_t>(dirtyY0_) * size_ * 4]);
    dirtyY0_ = size_;
    dirtyY1_ = 0;
  }
  return texture_;
}

} // namespace gl

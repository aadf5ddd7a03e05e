/*
 * Fills a square of bytes by hashing each texel's coordinates, then uploads it once as a tiling
 * one-channel GL texture.
 */
#include "platform/gl/SkyNoise.h"

#include "platform/gl/GlApi.h"

namespace gl {

std::vector<uint8_t> SkyNoiseTexels() {
  // An integer hash of the point (no floating point, so every machine agrees).
  std::vector<uint8_t> texels(static_cast<size_t>(kSkyNoiseSize) * kSkyNoiseSize);
  for (int y = 0; y < kSkyNoiseSize; ++y)
    for (int x = 0; x < kSkyNoiseSize; ++x) {
      // Unsigned products wrap modulo 2^32, and multiplication binds before the xor. Point (0, 0)
      // starts at 0 and stays 0 through the steps below.
      uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u;
      h ^= h >> 15;
      h *= 0x2c1b3c6du;
      h ^= h >> 12;
      h *= 0x297a2d39u;
      h ^= h >> 15;
      // The top byte is kept: multiplying carries low bits upward, so it depends on the most input
      // bits.
      texels[static_cast<size_t>(y) * kSkyNoiseSize + static_cast<size_t>(x)] = static_cast<uint8_t>(h >> 24);
    }
  return texels;
}

unsigned MakeSkyNoiseTexture() {
  const std::vector<uint8_t> texels = SkyNoiseTexels();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (!texture) return 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  // The caller's unpack alignment is put back after the upload; the texture binding is not, and
  // ends at 0.
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSkyNoiseSize, kSkyNoiseSize, 0, GL_RED, GL_UNSIGNED_BYTE,
               texels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

} // namespace gl

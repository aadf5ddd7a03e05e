#pragma once
// Mipmap levels made on the CPU for art uploaded once. glGenerateMipmap costs a software
// GL (llvmpipe) a shader compile per texture shape, about 80 ms each, at start; the
// levels made here are what the GPU's own downsampling gives: each texel is the bilinear
// sample of the level above at its centre (the mean of 2 x 2 when the size halves
// evenly), sRGB colour averaged in linear light, alpha as it is.
#include <cstdint>
#include <vector>

namespace gl {

// The next level (max(1, w / 2) x max(1, h / 2)) of an RGBA8 image into `out`.
void DownsampleLevel(const uint8_t* rgba, int width, int height, bool srgb, std::vector<uint8_t>& out);

} // namespace gl

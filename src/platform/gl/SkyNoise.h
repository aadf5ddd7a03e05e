#pragma once
// The cloud sea's noise lattice: one random value a lattice point, in a texture that
// repeats every kSkyNoiseSize points. The sky shader reads a smooth value noise from
// it with one filtered fetch (the fetch point moved along a smoothstep inside its
// cell), where working out four hashes a pixel cost a software rasteriser more than
// the rest of the sky.
#include <cstdint>
#include <vector>

namespace gl {

constexpr int kSkyNoiseSize = 256; // lattice points along each side

// The lattice's values (0..255), row by row, the same on every machine.
std::vector<uint8_t> SkyNoiseTexels();

// The texture of them (one channel, filtered, repeating, no mipmaps); 0 when GL
// cannot make it.
unsigned MakeSkyNoiseTexture();

} // namespace gl

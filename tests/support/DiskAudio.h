#pragma once
// Reading what SDL's disk audio driver wrote: 16-bit little-endian samples.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Samples of bytes [from, to) of the output file (to = 0: the end).
inline std::vector<int16_t> ReadSamples(const std::filesystem::path& file, size_t from = 0, size_t to = 0) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (to == 0 || to > bytes.size()) to = bytes.size();
  std::vector<int16_t> samples;
  for (size_t i = from & ~size_t{1}; i + 1 < to; i += 2)
    samples.push_back(
        static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  return samples;
}

// How many samples are clearly above silence.
inline int Loud(const std::vector<int16_t>& samples) {
  int n = 0;
  for (int16_t s : samples) n += (s > 200 || s < -200) ? 1 : 0;
  return n;
}

#pragma once
// The engine's one random source. Seeded from --seed, or from the clock when no
// seed is given; every random choice of the game goes through it, so a seeded run
// with a fixed frame time repeats exactly. The generator is PCG32 and the
// distributions are our own, so results do not depend on the standard library.
#include <cstdint>

class Random {
public:
  explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Whole number in [min, max); min when max <= min.
  int Range(int min, int max);
  // Float in [min, max], both bounds included; min when max <= min.
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();
  uint32_t NextU32();

  // Seeds from the clock and returns the seed used.
  static uint64_t ClockSeed();

private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
  uint64_t seed_ = 0;
};

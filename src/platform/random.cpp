/*
 * Generates repeatable random numbers from a 64-bit state that each NextU32 call advances. The
 * ranged and fractional draws are built on NextU32, so an added or dropped draw shifts every later
 * result of the same seed.
 */
#include "platform/random.h"

#include <chrono>

void Random::Seed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // The low bit is forced on because the generator reaches its full period only with an odd
  // increment.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x9e3779b97f4a7c15ULL ^ seed;
  NextU32();
}

uint32_t Random::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift of 32, undefined in C++, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection sampling keeps the draw uniform for any span.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  // For a span of 10 the limit is 4294967290, so the top six values are drawn again.
  uint64_t r;
  do {
    r = NextU32();
  } while (r >= limit);
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 reaches both 0 and 1 exactly.
  return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
  if (!(max > min)) return min;
  const float v = min + (max - min) * Value();
  // Rounding can carry the sum just past max.
  return v > max ? max : v;
}

uint64_t Random::ClockSeed() {
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// rand and srand as the console computes them: one seed per thread (host thread, so per guest
// thread), 1 until srand; each rand steps seed = seed * 214013 + 2531011 (mod 2^32) and returns
// (seed >> 16) & 0x7FFF.
#pragma once

#include <cstdint>

namespace vdk::crt {

inline constexpr uint32_t kRandMultiplier = 214013;
inline constexpr uint32_t kRandIncrement = 2531011;
inline constexpr int32_t kRandMax = 0x7FFF;

int32_t Rand();
void Srand(uint32_t seed);
// The calling thread's seed as it stands (for diagnostics and tests).
uint32_t RandSeed();

}  // namespace vdk::crt

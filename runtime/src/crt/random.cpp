/*
 * Steps a per-thread linear congruential generator and returns its upper bits; a thread that never
 * seeds starts from 1.
 */
#include <vdkruntime/crt/random.h>

namespace vdk::crt {

namespace {
thread_local uint32_t tls_seed = 1;
}  // namespace

int32_t Rand() {
  tls_seed = tls_seed * kRandMultiplier + kRandIncrement;
  return static_cast<int32_t>((tls_seed >> 16) & kRandMax);
}

void Srand(uint32_t seed) {
  tls_seed = seed;
}

uint32_t RandSeed() {
  return tls_seed;
}

}  // namespace vdk::crt

// The framework's process-wide random generator and its seeding. The generator is one
// MersenneTwisterState kept on the host (constructed, that is seeded with 1, at start and after a
// framework reset); every operation on it is serialised, so threads may draw at once.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// MersenneTwisterSeed on the process-wide generator (a seed of 0 is taken as 1).
void SeedGlobalRandom(uint32_t seed);
// MersenneTwisterNext on the process-wide generator (range 0: the divide-by-zero trap, then the
// whole tempered value).
uint32_t RandomBelow(uint32_t range);
// The same two operations under the names other callers use.
inline void FrameworkRandomSeed(uint32_t seed) {
  SeedGlobalRandom(seed);
}
inline uint32_t FrameworkRandom(uint32_t range) {
  return RandomBelow(range);
}
// RandomBelow(65536) in single precision, times the scale factor, times `scale`, each product
// rounded to single precision.
float RandomScaledFloat(float scale);
// Seeds the process-wide generator with the low 32 bits of the performance counter in
// milliseconds (counter x 1000 / frequency).
void SeedGlobalRandomFromCounter();

// The one-byte seeder object the framework's set-up makes once: the constructor records it as
// RandomSeederInstance and seeds the generator from the counter. Returns the seeder.
uint32_t RandomSeederInit(uint32_t seeder);
// The set-up's step: a one-byte seeder object (category 3) constructed as above; the instance is
// 0 (and the generator left as it was) when the allocation fails. Returns the instance.
uint32_t CreateRandomSeeder();
uint32_t RandomSeederInstance();
void SetRandomSeederInstance(uint32_t seeder);

}  // namespace tavo::online::core_runtime

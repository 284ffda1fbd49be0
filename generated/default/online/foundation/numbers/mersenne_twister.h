// The framework's pseudo-random numbers: MT19937 in its 1998 form (seeding by 69069, default
// seed 4357). A generator is a MersenneTwisterState record in guest memory; the process-wide one
// is the core runtime's (core_runtime/numbers/global_random.h).
#pragma once

#include <cstdint>

#include "online/foundation/numbers/numbers_records.h"

namespace tavo::online::foundation {

// The constructor: the twist table {0, 0x9908B0DF}, then seeded with 1. Returns the state.
uint32_t MersenneTwisterInit(uint32_t state);
// Seeds: word 0 = seed (0 taken as 1), words 1 to 623 by the 69069 recurrence, index 624. The
// twist table is not touched.
void MersenneTwisterSeed(uint32_t state, uint32_t seed);
// The next tempered value modulo `range`. A range of 0 is a caller error: the guest's
// divide-by-zero trap is raised (logged) and the whole tempered value returned.
uint32_t MersenneTwisterNext(uint32_t state, uint32_t range);
// x x (MersenneTwisterNext(state, 65536) x K), each product in single precision.
float RandomScaled(uint32_t state, float x);

// The same on a record the caller holds (the process-wide generator lives on the host).
void MersenneTwisterInitIn(MersenneTwisterState& state);
void MersenneTwisterSeedIn(MersenneTwisterState& state, uint32_t seed);
uint32_t MersenneTwisterNextIn(MersenneTwisterState& state, uint32_t range);
float RandomScaledIn(MersenneTwisterState& state, float x);

// K: 1 / 65536, so that RandomScaled(x) lies in [0, x).
inline constexpr float kRandomScaleFactor = 1.0f / 65536.0f;

}  // namespace tavo::online::foundation

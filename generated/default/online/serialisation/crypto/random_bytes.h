// Byte arrays of random bytes, for keys and nonces a peer must not predict.
#pragma once

#include <cstdint>

namespace tavo::online::serialisation {

// Builds the byte array at `out` holding `count` bytes from the system's secure random source
// (core_runtime/numbers/secure_random.h), not from the framework's seeded generator, whose
// sequence anyone who knows the seed can replay. count 0 gives an empty array; a count the
// allocator cannot serve gives an empty array (logged). Returns `out`.
uint32_t MakeRandomByteArray(uint32_t out, uint32_t count);

}  // namespace tavo::online::serialisation

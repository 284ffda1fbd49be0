// Bytes from the system's secure random source, for what must not be guessed from a seed or the
// time: random byte arrays, keys and the nonces a peer sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavo::online::core_runtime {

// Fills `bytes` from the system's secure source, retrying interrupted reads. The process ends
// through the runtime's fatal path when the source fails: no caller may go on with guessable
// bytes.
void FillSecureRandom(std::span<uint8_t> bytes);
// Fills `count` bytes of guest memory at `address` the same way; nothing outside guest memory.
void FillSecureRandomGuest(uint32_t address, uint32_t count);

}  // namespace tavo::online::core_runtime

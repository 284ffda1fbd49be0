// The framework's process-wide name buffer: 128 bytes holding a terminated text of at most 127
// characters, in guest memory once per framework generation (empty at first and after a reset).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

inline constexpr uint32_t kFrameworkNameBufferSize = 128;

// The buffer's address (0, logged, when guest memory refuses it).
uint32_t FrameworkNameBuffer();
// Copies the C text whose address is the word at `holder` into the buffer: at most 127
// characters, read only through guest memory that is there, the rest of the buffer zero, so the
// 128th byte stays the terminator. A null holder or text leaves the empty name. Also
// CopyNameToGlobalBuffer, the game glue's name.
void SetFrameworkName(uint32_t holder);
inline void CopyNameToGlobalBuffer(uint32_t holder) {
  SetFrameworkName(holder);
}

}  // namespace tavo::online::client_proxies

// Shared pieces of the string routines.
#pragma once

#include <cstdint>
#include <cstring>

#include "guest_bytes.h"

namespace vdk::crt::detail {

// Length of the guest string at s, looking at most limit bytes (limit when no terminator comes
// first). Searches each host piece with memchr, so it reads no further into unmapped memory than
// the string itself does.
inline uint32_t GuestStringLength(uint8_t* base, uint32_t s, uint64_t limit) {
  uint64_t length = 0;
  while (length < limit) {
    const uint32_t at = s + static_cast<uint32_t>(length);
    uint64_t piece = ContiguousBytes(at);
    if (piece > limit - length) piece = limit - length;
    const uint8_t* host = HostByte(base, at);
    if (const void* zero = FindByte(host, 0, static_cast<size_t>(piece))) {
      return static_cast<uint32_t>(length +
                                   static_cast<uint64_t>(static_cast<const uint8_t*>(zero) - host));
    }
    length += piece;
  }
  return static_cast<uint32_t>(limit);
}

}  // namespace vdk::crt::detail

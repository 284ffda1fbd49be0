// Byte ranges of guest memory as host memory. A guest range maps to one contiguous host range
// unless it crosses the start of the physical view (which is shifted by a page) or wraps at 4 GB;
// these helpers split a range at those two places so that host memory routines never run past the
// reservation or into the unaddressable page between the views.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

namespace vdk::crt::detail {

inline constexpr uint64_t kAddressSpaceEnd = 0x1'0000'0000ull;

// Bytes from the address up to the next place where the host mapping breaks.
inline uint64_t ContiguousBytes(uint32_t address) {
  return address < mem::kPhysicalViewStart ? uint64_t{mem::kPhysicalViewStart} - address
                                           : kAddressSpaceEnd - address;
}

// True when [address, address + size) is one host range.
inline bool IsContiguous(uint32_t address, uint64_t size) {
  return size <= ContiguousBytes(address);
}

inline uint8_t* HostByte(uint8_t* base, uint32_t address) {
  return mem::Host(base, address);
}

// Calls fn(host, length) for each host piece of the guest range, in address order.
template <typename F>
inline void ForEachPiece(uint8_t* base, uint32_t address, uint64_t size, F&& fn) {
  while (size > 0) {
    const uint64_t piece = size < ContiguousBytes(address) ? size : ContiguousBytes(address);
    fn(HostByte(base, address), static_cast<size_t>(piece));
    address += static_cast<uint32_t>(piece);
    size -= piece;
  }
}

}  // namespace vdk::crt::detail

// Byte ranges of guest memory as host memory. A guest range maps to one contiguous host range
// unless it crosses the start of the physical view (which is shifted by a page) or wraps at 4 GB;
// these helpers split a range at those two places so that host memory routines never run past the
// reservation or into the unaddressable page between the views.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The C library's block routines, for host pieces of guest memory. A fault inside one becomes a
// guest access violation whose unwind passes through it, but the library declares them as never
// throwing, so a direct call inside a function with cleanups is left out of that function's unwind
// table and the unwind would stop there in std::terminate. As far as the compiler knows, calls of
// these may throw.
[[gnu::noipa]] inline void CopyBytes(void* dst, const void* src, size_t size) {
  std::memmove(dst, src, size);
}
[[gnu::noipa]] inline void FillBytes(void* dst, uint8_t value, size_t size) {
  std::memset(dst, value, size);
}
[[gnu::noipa]] inline int CompareBytes(const void* a, const void* b, size_t size) {
  return std::memcmp(a, b, size);
}
[[gnu::noipa]] inline const void* FindByte(const void* s, uint8_t value, size_t size) {
  return std::memchr(s, value, size);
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

// Byte and 16-bit unit access to guest memory for the text routines, through the current guest
// thread's memory and the console's edge rules (vdk/ppc/memory.h). Internal to the text topics.
#pragma once

#include <cstdint>
#include <cstring>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

namespace tavo::online::foundation::text {

inline uint8_t LoadByte(uint32_t address) {
  return vdk::mem::Load8(vdk::guest::Base(), address);
}
inline void StoreByte(uint32_t address, uint8_t value) {
  vdk::mem::Store8(vdk::guest::Base(), address, value);
}
inline uint16_t LoadUnit(uint32_t address) {
  return vdk::mem::Load16(vdk::guest::Base(), address);
}
inline void StoreUnit(uint32_t address, uint16_t value) {
  vdk::mem::Store16(vdk::guest::Base(), address, value);
}
inline uint32_t LoadWord(uint32_t address) {
  return vdk::mem::Load32(vdk::guest::Base(), address);
}
inline void StoreWord(uint32_t address, uint32_t value) {
  vdk::mem::Store32(vdk::guest::Base(), address, value);
}

// The host bytes of guest [address, address + count) when they lie inside one view (they meet
// neither 0xE0000000 nor the top of the address space), else nullptr.
inline uint8_t* HostRange(uint32_t address, uint64_t count) {
  const uint64_t end = uint64_t{address} + count;
  const bool meets_edge = end > 0x1'0000'0000ull || (address < vdk::mem::kPhysicalViewStart &&
                                                     end > vdk::mem::kPhysicalViewStart);
  return meets_edge ? nullptr : vdk::mem::Host(vdk::guest::Base(), address);
}

// The bytes from `address` to the edge of its view (0xE0000000 or the top of the address space).
inline uint64_t BytesToViewEdge(uint32_t address) {
  return address < vdk::mem::kPhysicalViewStart ? uint64_t{vdk::mem::kPhysicalViewStart} - address
                                                : 0x1'0000'0000ull - address;
}

// Copies `count` host bytes to guest memory: one host copy when the range lies inside one view,
// byte by byte (with the edge rules) otherwise.
inline void StoreBytes(uint32_t address, const void* bytes, uint32_t count) {
  if (uint8_t* host = HostRange(address, count)) {
    std::memcpy(host, bytes, count);
    return;
  }
  const auto* from = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < count; ++i)
    StoreByte(address + i, from[i]);
}

}  // namespace tavo::online::foundation::text

// Byte fills and copies of guest records, one byte at a time through guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/thread.h>

namespace tavo::motion::camera {

inline void ZeroGuestBytes(uint32_t address, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) vdk::guest::At<vdk::be_u8>(address + k) = 0;
}
inline void CopyGuestBytes(uint32_t destination, uint32_t source, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    vdk::guest::At<vdk::be_u8>(destination + k) = uint8_t{vdk::guest::At<vdk::be_u8>(source + k)};
  }
}

}  // namespace tavo::motion::camera

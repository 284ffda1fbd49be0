// Byte fills and copies of guest records, one byte at a time through guest memory.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/guest_memory.h>

namespace tavo::motion::camera {

// Whether count bytes from address lie in committed guest memory (address 0 never does): a word
// of guest data is not trusted to name a record.
inline bool GuestBytesCommitted(uint32_t address, uint32_t count) {
  return address != 0 &&
         vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, uint64_t{count});
}
inline void ZeroGuestBytes(uint32_t address, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) vdk::guest::At<vdk::be_u8>(address + k) = 0;
}
inline void CopyGuestBytes(uint32_t destination, uint32_t source, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    vdk::guest::At<vdk::be_u8>(destination + k) = uint8_t{vdk::guest::At<vdk::be_u8>(source + k)};
  }
}

}  // namespace tavo::motion::camera

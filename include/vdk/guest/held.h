// Whether a guest address holds whole records in committed guest memory. Words read from guest
// data may name any address; a walk or a read through one checks it here first.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdkruntime/guest_memory.h>

namespace vdk::guest {

// True when size bytes from the address lie in committed guest memory; address 0 holds nothing.
inline bool HoldsBytes(uint32_t address, uint64_t size) {
  return address != 0 && vdk::memory::IsGuestRangeCommittedFast(Base(), address, size);
}

// True when count records of type T lie whole in committed guest memory at the address.
template <class T>
bool Holds(uint32_t address, uint64_t count = 1) {
  return HoldsBytes(address, uint64_t{sizeof(T)} * count);
}

}  // namespace vdk::guest

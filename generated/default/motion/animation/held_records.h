// Whether a record read from data lies whole in guest memory: banks, clips, events and the records
// scripts name may point anywhere, and an address to nowhere is no record.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

namespace tavo::motion::animation {

// True when count records of type T lie whole in committed guest memory at the address; 0 is no
// record.
template <class T>
bool Holds(uint32_t address, uint64_t count = 1) {
  return address != 0 &&
         vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, sizeof(T) * count);
}

}  // namespace tavo::motion::animation

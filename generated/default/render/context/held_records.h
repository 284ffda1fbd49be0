// Whether a record read from data lies whole in guest memory: parts, facing records and what they
// point at may come from level data, and an address to nowhere is no record.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

namespace tavo::render::context {

// True when a record of type T lies whole in committed guest memory at the address; 0 and all
// ones are no record.
template <class T>
bool HoldsRecord(uint32_t address) {
  return address != 0 && address != 0xFFFFFFFFu &&
         vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, sizeof(T));
}

}  // namespace tavo::render::context

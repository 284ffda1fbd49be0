// The frame of a target that runs game code: its world holds the guest world (set up first, torn
// down last) and the heap checks, and one world, made on the first input, runs every input.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>

#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"

namespace tavo::fuzz {

class CheckedGuestWorld {
 protected:
  explicit CheckedGuestWorld(uint32_t heap_size_mb = 16, uint32_t physical_size_mb = 1)
      : guest_(heap_size_mb, physical_size_mb) {}

  GuestFuzzWorld guest_;
  HeapChecks checks_;
};

// Puts the host function Fn in the function table at a guest address (a stand-in for a routine
// the target does not exercise).
template <auto Fn>
void Bind(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>());
}

// The body of LLVMFuzzerTestOneInput for a world with Run(data, size).
template <class World>
int RunInWorld(const uint8_t* data, size_t size) {
  static World world;
  world.Run(data, size);
  return 0;
}

}  // namespace tavo::fuzz

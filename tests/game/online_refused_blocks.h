// RefusedBlocks<Fixture>: a fixture whose framework allocator can be made to refuse blocks of one
// size (the job a starter makes), through hook doubles at two code addresses the case gives; every
// other block comes from the guest heap as usual.
#pragma once

#include <cstdint>

#include <vdkruntime/heap/allocation.h>

#include "online/core_runtime/allocation/framework_allocator.h"

template <typename Fixture>
class RefusedBlocks : public Fixture {
 protected:
  void RefuseBlocksOf(uint32_t size, uint32_t alloc_hook, uint32_t release_hook) {
    this->template RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        alloc_hook, [size](uint32_t total, uint32_t requested, uint32_t, uint32_t, uint32_t) {
          return requested == size ? 0u : vdk::crt::Malloc(total);
        });
    this->template RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        release_hook, [](uint32_t block, uint32_t, uint32_t) { vdk::crt::Free(block); });
    tavo::online::core_runtime::SetFrameworkAllocHook(alloc_hook);
    tavo::online::core_runtime::SetFrameworkReleaseHook(release_hook);
  }
};

// A double of the engine allocator for fuzz targets whose code allocates through it: blocks come
// from the checking process heap and are tracked, so a free of a block it never handed out, a
// double free and a block left at the end of a run are found.
#pragma once

#include <cstdint>
#include <set>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"

#include "fuzz_target.h"

namespace tavo::fuzz {

// Blocks the allocator handed out and not yet freed; the run frees what is left.
inline std::set<uint32_t>& EngineBlocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
inline uint32_t EngineAlloc(uint32_t size, uint32_t use_second) {
  vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
  const uint32_t block = use_second == 0 ? heap.AllocateZeroed(1, size) : heap.Allocate(size);
  if (block != 0) EngineBlocks().insert(block);
  return block;
}
inline void EngineFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  const uint32_t block = *block_ref;
  FuzzCheck(block == 0 || EngineBlocks().erase(block) == 1, "the code frees a block it was given");
  FuzzCheck(vdk::heap::ProcessHeap()->Free(block), "the code frees a live block");
  *block_ref = 0;
}

// Binds the allocator double at the engine allocator's two addresses.
inline void BindEngineAllocator(uint8_t* base) {
  vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineAlloc.kAddress,
                                   vdk::guest::HostFunction<&EngineAlloc>());
  vdk::runtime::WriteFunctionTable(base, tavo::engine::memory::kEngineFree.kAddress,
                                   vdk::guest::HostFunction<&EngineFree>());
}

}  // namespace tavo::fuzz

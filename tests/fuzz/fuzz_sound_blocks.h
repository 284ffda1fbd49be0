// The sound engine's allocator for fuzz targets: blocks of the checking process heap, each
// remembered, so a run can check that the code freed every block it was given and freed only
// those.
#pragma once

#include <cstdint>
#include <set>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_target.h"
#include "sound/framework/sound_memory_api.h"

namespace tavo::fuzz {

inline std::set<uint32_t>& SoundBlocks() {
  static std::set<uint32_t> blocks;
  return blocks;
}
inline uint32_t FuzzSoundAlloc(uint32_t size) {
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
  if (block != 0) SoundBlocks().insert(block);
  return block;
}
inline void FuzzSoundFree(uint32_t block) {
  if (block == 0) return;
  FuzzCheck(SoundBlocks().erase(block) == 1, "the code frees a sound block it was given");
  FuzzCheck(vdk::heap::ProcessHeap()->Free(block), "the code frees a live block");
}

// Puts the two at SoundAlloc's and SoundFree's entries.
inline void InstallFuzzSoundAllocator(uint8_t* base) {
  namespace framework = tavo::sound::framework;
  vdk::runtime::WriteFunctionTable(base, framework::kSoundAlloc.kAddress,
                                   vdk::guest::HostFunction<&FuzzSoundAlloc>());
  vdk::runtime::WriteFunctionTable(base, framework::kSoundFree.kAddress,
                                   vdk::guest::HostFunction<&FuzzSoundFree>());
}

}  // namespace tavo::fuzz

// The sound allocator of the fuzz targets that run the sound engine: kSoundAlloc and kSoundFree
// on the checking process heap, every live block tracked, so that a run can check it freed all
// it took and that the code frees only blocks it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "fuzz_target.h"
#include "sound/framework/memory/sound_memory_api.h"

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

// Puts the two in the function table at the sound allocator's entries.
inline void InstallFuzzSoundAllocator(uint8_t* base) {
  vdk::runtime::WriteFunctionTable(base, sound::framework::kSoundAlloc.kAddress,
                                   vdk::guest::HostFunction<&FuzzSoundAlloc>());
  vdk::runtime::WriteFunctionTable(base, sound::framework::kSoundFree.kAddress,
                                   vdk::guest::HostFunction<&FuzzSoundFree>());
}

// The sound blocks that live for the process: a world notes them once it has made what it keeps,
// and every run must end with just as many.
class KeptSoundBlocks {
 public:
  void Note() { count_ = SoundBlocks().size(); }
  void CheckRunFreed() const {
    FuzzCheck(SoundBlocks().size() == count_, "every sound block of the run is freed");
  }

 private:
  size_t count_ = 0;
};

}  // namespace tavo::fuzz

// The guest blocks of the framework's class tables and constant texts, freed by the exit steps.
#include "online/foundation/framework/image_data_blocks.h"

#include <mutex>
#include <utility>
#include <vector>

#include <vdkruntime/heap/allocation.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::foundation {
namespace {

// The blocks made in the current generation with their cells. A reset forgets the list with the
// guest memory the blocks lay in.
std::mutex g_mutex;
std::vector<std::pair<const GenerationAddress*, uint32_t>> g_blocks;

void ForgetBlocks() {
  const std::lock_guard lock(g_mutex);
  g_blocks.clear();
}
const bool kResetRegistered = OnFrameworkReset(&ForgetBlocks);

}  // namespace

void TrackImageDataBlock(const GenerationAddress& cell, uint32_t block) {
  const std::lock_guard lock(g_mutex);
  g_blocks.emplace_back(&cell, block);
}

uint32_t ReleaseImageDataBlocks() {
  std::vector<std::pair<const GenerationAddress*, uint32_t>> blocks;
  {
    const std::lock_guard lock(g_mutex);
    blocks.swap(g_blocks);
  }
  uint32_t freed = 0;
  for (const auto& [cell, block] : blocks) {
    // Take forgets the address, so the cell's next use makes a new block; a block its cell no
    // longer names in this generation is not ours to free.
    if (cell->Take() != block) continue;
    vdk::crt::Free(block);
    ++freed;
  }
  return freed;
}

}  // namespace tavo::online::foundation

// Looking an address up in the table of loaded file blocks.
#include "engine/helpers/helpers_api.h"

namespace tavo::engine::helpers {

LoadedBlock FindLoadedBlock(uint32_t address) {
  vdk::guest::Enter<"FindLoadedBlock">();
  for (uint32_t slot = 0; slot < kLoadedBlockSlots; ++slot) {
    const uint32_t start = kLoadedBlockStarts[slot];
    const uint32_t end = kLoadedBlockEnds[slot];
    if (start <= address && address < end) return {true, slot, address - start, end};
  }
  return {false, 0, 0, 0};
}

}  // namespace tavo::engine::helpers

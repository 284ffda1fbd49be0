// The bound of the shell quad walks: the quads the heap object's block has room for.
#include "effects/classes/kinds/shell/shell_quads.h"

#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

uint32_t ShellQuadCapacity(uint32_t data, uint32_t handle) {
  if (data < kEffectHeapStart + kEffectBlockHeaderSize || data >= kEffectHeapEnd) return 0;
  const vdk::GuestPtr<EffectBlockHeader> header(data - kEffectBlockHeaderSize);
  if (header->handle != handle) return 0;
  const uint32_t block = header->size;
  if (block < kEffectBlockHeaderSize) return 0;
  uint32_t room = block - kEffectBlockHeaderSize;
  if (room > kEffectHeapEnd - data) room = kEffectHeapEnd - data;
  return room / sizeof(ShellQuad);
}

}  // namespace tavo::effects::classes

// The pooled byte buffers the online framework's fuzz targets plant: a buffer object holding the
// caller's reference (count 1, never dropped) over a data block of exactly `capacity` bytes that
// holds the input's bytes, its size word `stored` (which a hostile input may set above the
// capacity). Both blocks are the run's, freed at its end.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "fuzz_run_blocks.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::fuzz {

inline uint32_t PlantPooledBuffer(RunBlocks& blocks, const uint8_t* bytes, uint32_t capacity,
                                  uint32_t stored) {
  namespace fnd = tavo::online::foundation;
  const uint32_t buffer = blocks.Block(sizeof(fnd::PooledBufferView));
  const uint32_t block = blocks.Block(capacity);
  for (uint32_t i = 0; i < capacity; ++i)
    vdk::guest::At<uint8_t>(block + i) = bytes[i];
  fnd::RefCountedInit(buffer);
  auto& view = vdk::guest::At<fnd::PooledBufferView>(buffer);
  view.data = block;
  view.size = stored;
  view.capacity = capacity;
  return buffer;
}

}  // namespace tavo::fuzz

// The ring of vertex buffers that streamed part geometry is uploaded into, one buffer after the
// other within a frame.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::resources {

inline constexpr uint32_t kStreamRingSlots = 8;

// The buffers of the streamed part built last and the next upload's slot (0 to 7; the end of
// every frame sets it to 0, uploads past slot 7 stay on it).
struct StreamRing {
  vdk::be_u32 slots[kStreamRingSlots];
  vdk::be_u32 position;
};
VDK_RECORD_SIZE(StreamRing, 36);
inline constexpr vdk::GuestPtr<StreamRing> kStreamRing{placed::kStreamRing.first};
static_assert(sizeof(StreamRing) <= placed::kStreamRing.size);

// Each streamed part owns the eight buffers it uploads into: they follow its geometry record's
// source index map (rounded up to whole words), in the same block, so that uploads of one mesh
// never fill buffers that another mesh draws from.
struct StreamedPartBuffers {
  vdk::be_u32 slots[kStreamRingSlots];
};
VDK_RECORD_SIZE(StreamedPartBuffers, 32);

}  // namespace tavo::render::resources

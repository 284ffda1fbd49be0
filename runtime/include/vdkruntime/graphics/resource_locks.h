// Locking resources: the lock flags the game passes and the record a rectangle lock fills.
//
// A lock gives the CPU address of the resource's memory, which stays where it is for the
// resource's life: a second lock of a locked resource (the game re-locks its vertex buffers with
// the no-overwrite flag while they are locked) gives the same address, an unlock ends every lock
// of the resource, and an unlock of a resource that is not locked does nothing. The GPU's work is
// recorded, never pending, so no lock waits and the flags change nothing but the read-only
// write-back of tile-memory surfaces.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::graphics {

namespace lock_flag {
inline constexpr uint32_t kReadOnly = 0x10;
inline constexpr uint32_t kNoOverwrite = 0x1000;
}  // namespace lock_flag

// What LockRect writes: the bytes from one row of blocks to the next and the address of the
// rectangle's first block.
struct LockedRect {
  be_s32 pitch;  // +0
  be_u32 bits;   // +4
};
VDK_RECORD_SIZE(LockedRect, 8);

// A rectangle of texels as the lock and load calls take it: [left, right) x [top, bottom).
struct TexelRect {
  be_s32 left;
  be_s32 top;
  be_s32 right;
  be_s32 bottom;
};
VDK_RECORD_SIZE(TexelRect, 16);

// Waits until the GPU has finished every use of the resource: the GPU's work is recorded and never
// pending, so this returns at once (a resource that is no resource is logged).
void BlockUntilNotBusy(uint32_t resource);

}  // namespace vdk::graphics

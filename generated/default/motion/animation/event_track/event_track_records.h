// Records and globals of the event track that only the track's own code reads: the end of the
// loaded record stream, and what the tracked-node reader keeps in a node's list entry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/animation_records.h"
#include "placed_globals.h"

namespace tavo::motion::animation {

// The address just past the last byte of the loaded record stream: a record is read only when it
// lies wholly between the stream start and this end. The work buffer starts empty (end = start);
// whatever fills it with a recorded stream sets the end.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStreamEnd{placed::kEventTrackStreamEnd.first};
static_assert(placed::kEventTrackStreamEnd.size >= 4);

inline constexpr uint16_t kEventTrackStopped = 0;
// At most this many deferred records are counted (and applied) in one frame; further ones
// overwrite the last slot.
inline constexpr uint32_t kMaxDeferredRecords = kDeferredRecordSlots - 1;

// The work buffer that holds a track's record stream.
inline constexpr uint32_t kWorkBufferSize = 2048000;

// What the tracked-node reader keeps of a node's last records, in the node's TrackNodeEntry from
// +12 (the last opacity is the entry's byte +70), for the records that leave a value out.
struct TrackedNodeValues {
  vdk::be_f32 position[3];
  HalfTransform transform;
  vdk::be_u16 clip;
  vdk::be_u16 frame;
};
VDK_RECORD_SIZE(TrackedNodeValues, 58);
inline constexpr uint32_t kTrackedNodeValuesOffset = 12;
static_assert(kTrackedNodeValuesOffset + sizeof(TrackedNodeValues) <= offsetof(TrackNodeEntry, byte_70));

}  // namespace tavo::motion::animation

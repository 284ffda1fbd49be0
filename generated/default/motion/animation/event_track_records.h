// Records and globals of the event track that only the track's own code reads: the list of scene
// nodes that records address by index, and the end of the loaded record stream.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/animation_records.h"
#include "placed_globals.h"

namespace tavo::motion::animation {

// The scene nodes a track's records address by index (the first entry has index 0).
struct TrackNodeList {
  vdk::be_u32 first;  // TrackNodeEntry
  vdk::be_u32 last;   // TrackNodeEntry
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(TrackNodeList, 12);

// One listed node (zero-filled at creation). The node's tracked record reader keeps there what
// the node's last records gave, for the records that leave a value out.
struct TrackNodeEntry {
  vdk::be_u32 next;  // 0: the last entry; an entry linked to itself also ends the list
  vdk::be_u32 node;  // the registered scene node (word +0 its type, 2 = game object)
  vdk::be_u8 active;
  vdk::Pad<3> unused_9;
  vdk::be_f32 last_position[3];
  HalfTransform last_transform;
  vdk::be_u16 last_clip;
  vdk::be_u16 last_frame;
  vdk::be_u8 last_opacity;
  vdk::Pad<1> unused_71;
};
VDK_RECORD_SIZE(TrackNodeEntry, 72);
VDK_RECORD_OFFSET(TrackNodeEntry, active, 8);
VDK_RECORD_OFFSET(TrackNodeEntry, last_position, 12);
VDK_RECORD_OFFSET(TrackNodeEntry, last_transform, 24);
VDK_RECORD_OFFSET(TrackNodeEntry, last_clip, 66);
VDK_RECORD_OFFSET(TrackNodeEntry, last_opacity, 70);

// The address just past the last byte of the loaded record stream: a record is read only when it
// lies wholly between the stream start and this end. The work buffer starts empty (end = start);
// whatever fills it with a recorded stream sets the end.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStreamEnd{placed::kEventTrackStreamEnd.first};
static_assert(placed::kEventTrackStreamEnd.size >= 4);

// The slot table (32 words), the track name (32 bytes), the pending level name (20 bytes) and
// the deferred record table (20 words).
inline constexpr uint32_t kEventTrackSlotTable = 0x82BF7260;
inline constexpr uint32_t kEventTrackSlotCount = 32;
inline constexpr uint32_t kEventTrackName = 0x82BF72E0;
inline constexpr uint32_t kEventTrackNameSize = 32;
inline constexpr uint32_t kPendingLevelName = 0x82BF7300;
inline constexpr uint32_t kPendingLevelNameSize = 20;
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecordTable{0x82BF7320};
inline constexpr uint32_t kDeferredRecordSlots = 20;
// At most this many deferred records are counted (and applied) in one frame; further ones
// overwrite the last slot.
inline constexpr uint32_t kMaxDeferredRecords = 19;

// The work buffer that holds a track's record stream.
inline constexpr uint32_t kWorkBufferSize = 2048000;

}  // namespace tavo::motion::animation

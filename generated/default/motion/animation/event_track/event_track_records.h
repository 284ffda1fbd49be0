// Records and globals of the event track: the player's state words, the registered node list,
// the record stream's format and end, the deferred channel records, and what the tracked-node
// reader keeps in a node's list entry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::motion::animation {

// A transform in half precision (42 bytes): the Transform's kind word, then halves of its
// twenty floats (+4 + 4k stands at +2 + 2k).
struct HalfTransform {
  vdk::be_u16 kind;
  vdk::be_u16 halves[20];
};
VDK_RECORD_SIZE(HalfTransform, 42);
VDK_RECORD_OFFSET(HalfTransform, kind, 0);
VDK_RECORD_OFFSET(HalfTransform, halves, 2);

// The player's state (also known as the replay state): fixed words, all zero at load.
// 0: paced by the engine millisecond clock; non-zero: one frame batch per game frame.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackFreeRun{0x828762FC};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStreamStart{0x82876300};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackCursor{0x82876304};
// Playback ends when the position counter reaches it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackEndPosition{0x82876308};
// Frames played (0 at start).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackPosition{0x8287630C};
// Milliseconds from the start of the track to the end of the last frame read.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackTime{0x82876310};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTrackNodeListHead{0x82876314};
// The TrackNodeList count captured by the base mark: record node indices count from it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTrackNodeIndexBase{0x82876318};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecordCount{0x8287631C};
// 2 = playing, 0 = stopped.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackPlaybackState{0x82876320};
inline constexpr uint16_t kEventTrackPlaying = 2;
// Frames still to count down before playback starts (0 = not counting).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStartCountdown{0x82876324};
// A per-frame flag: cleared once a frame, set by nothing.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackFrameFlag{0x8287632C};
// 1: the end of the track quits the game.
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackQuitOnEnd{0x82876330};
inline constexpr vdk::GuestPtr<vdk::be_u16> kEventTrackNameSet{0x82876334};
// Non-zero: playback also ends as soon as the position counter is above 60.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackSkippable{0x82876338};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackSlots{0x82BF7260};
inline constexpr uint32_t kEventTrackSlotCount = 32;
inline constexpr uint32_t kEventTrackName = 0x82BF72E0;
inline constexpr uint32_t kEventTrackNameSize = 32;
// At most 19 characters and a zero; a first byte of 0: none.
inline constexpr uint32_t kPendingLevelName = 0x82BF7300;
inline constexpr uint32_t kPendingLevelNameSize = 20;
// Header addresses of this frame's deferred channel records.
inline constexpr vdk::GuestPtr<vdk::be_u32> kDeferredRecords{0x82BF7320};
inline constexpr uint32_t kDeferredRecordSlots = 20;
// The engine clock when playback started.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEventTrackStartClock{0x82BF737C};

// The list of scene nodes that records address by index.
struct TrackNodeList {
  vdk::be_u32 first;  // TrackNodeEntry
  vdk::be_u32 last;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(TrackNodeList, 12);
VDK_RECORD_OFFSET(TrackNodeList, first, 0);
VDK_RECORD_OFFSET(TrackNodeList, last, 4);
VDK_RECORD_OFFSET(TrackNodeList, count, 8);
// One registered node (72 bytes, zero-filled; the bytes not named belong to the node readers).
struct TrackNodeEntry {
  vdk::be_u32 next;  // 0 = last
  vdk::be_u32 node;  // the registered SceneNode
  vdk::be_u8 created;  // 1 at creation
  vdk::Pad<61> unused_9;
  vdk::be_u8 byte_70;  // 0 at creation
  vdk::Pad<1> unused_71;
};
VDK_RECORD_SIZE(TrackNodeEntry, 72);
VDK_RECORD_OFFSET(TrackNodeEntry, next, 0);
VDK_RECORD_OFFSET(TrackNodeEntry, node, 4);
VDK_RECORD_OFFSET(TrackNodeEntry, created, 8);
VDK_RECORD_OFFSET(TrackNodeEntry, byte_70, 70);

// A record of the stream starts with a u16 header. Bit 15 set: a typed record of type
// header & kTypedRecordTypeMask. Clear: a node record; its node index follows the header (a u16
// when kNodeRecordWideIndex is set, else a byte); bits 8 to 12 select the handling, bit 0 marks
// the last record of a frame (it ends with a u16 frame duration in milliseconds).
inline constexpr uint16_t kTypedRecordFlag = 0x8000;
inline constexpr uint16_t kTypedRecordTypeMask = 0x7FFF;
inline constexpr uint16_t kNodeRecordWideIndex = 0x2000;
inline constexpr uint16_t kNodeRecordMarkBit = 0x1000;
inline constexpr uint16_t kNodeRecordHandlingMask = 0x0F00;
inline constexpr uint16_t kNodeRecordEndsFrame = 0x0001;
// A node index at or above this value: mark the node first, the index is the value minus it.
inline constexpr uint32_t kNodeIndexMarked = 0x4000;
// The typed records the reader defers to the frame player.
inline constexpr uint16_t kDeferredTranslation = 8;
inline constexpr uint16_t kDeferredUnsupported = 9;
inline constexpr uint16_t kDeferredCompactTransform = 26;
// The head of a deferred channel record; its payload follows at +5 (three floats for a
// translation, a compact transform for type 26).
struct DeferredChannelRecord {
  vdk::be_u16 type;  // bit 15 ignored
  vdk::be_u16 node_index;
  vdk::be_u8 channel;  // into the object's ChannelNode array
};
VDK_RECORD_SIZE(DeferredChannelRecord, 5);
VDK_RECORD_OFFSET(DeferredChannelRecord, type, 0);
VDK_RECORD_OFFSET(DeferredChannelRecord, node_index, 2);
VDK_RECORD_OFFSET(DeferredChannelRecord, channel, 4);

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

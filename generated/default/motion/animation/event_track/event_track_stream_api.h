// The readers of the event track's record stream: each reads one record at the cursor, moves the
// cursor past it and applies it. A record is read only when it lies wholly inside the loaded
// stream (StreamHolds); a record that does not, or whose length cannot be known, ends the
// stream: the cursor moves to the stream's end and nothing of it is applied. While the playback
// state is not 2 the readers read nothing.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// The typed record (header bit 15 set, type = header & 0x7FFF, types 4 to 47) at the cursor.
// Types 8, 9 and 26 are deferred channel records: their header addresses are queued in the
// deferred record table (at most 19 counted in a frame; further ones overwrite slot 19) and
// type 9 raises the guest trap. Types outside 4 to 47, 37 and 42 raise the guest trap and only
// their header is consumed. Every other type is handed, after the cursor has moved past it, to
// the installed TrackEventAction. Also PlayReplayEventRecord.
inline constexpr vdk::guest::Entry<0x82115DC8, void()> kReadTypedTrackRecord;
inline constexpr auto& kPlayReplayEventRecord = kReadTypedTrackRecord;
// The node record (4 bytes, then a byte per flag 0x400 and 0x800) at the cursor for the node:
// 0x100 the object is driven by the track (bit 2 of its second record's byte +41) and its
// animation evaluated; 0x200 that bit cleared and its animation channels released; 0x400 and
// 0x800 hide and show (bits 0x83 of the flag word) the scene node of the given channel node.
// Also PlayReplayAnimationState.
inline constexpr vdk::guest::Entry<0x82117248, void(uint32_t node)> kReadNodeFlagRecord;
inline constexpr auto& kPlayReplayAnimationState = kReadNodeFlagRecord;
// The node record with flag bit 0x1000 (6 bytes, then with flag 0x100 a template word and a
// position) at the cursor for the node: 0x100 spawns the template's object at the position under
// the world root and marks the node's object (bit 1 of its second record's byte +41); 0x200
// ends the node's object. Also PlayReplaySpawn.
inline constexpr vdk::guest::Entry<0x82117388, void(uint32_t node)> kReadNodePlacementRecord;
inline constexpr auto& kPlayReplaySpawn = kReadNodePlacementRecord;

// The node record (handling bits 8 to 11 clear) of the node's object at the cursor: the header,
// the node index (a u16 with header bit 13, else a byte), then by header bit: 0x10 a position,
// 0x20 a byte delta from the last position, 0x40 a position and a compact transform, 0x80 a
// compact transform moved by the last position, 0x02 a clip selector, 0x04 a frame, 0x08 an
// opacity, and with bit 0 (the last record of a frame) a u16 duration in milliseconds, which
// advances the position counter by 1 and the track time by the duration. The position and
// transform become the node's local and global transforms; the values are kept in the node's
// list entry for the records that leave them out. Also PlayReplayObjectTrack.
inline constexpr vdk::guest::Entry<0x821175D8, void(uint32_t node)> kReadTrackedNodeRecord;
inline constexpr auto& kPlayReplayObjectTrack = kReadTrackedNodeRecord;

// The typed record's payload bytes (after the header) for the type, its payload at payload and
// the stream ending at end; kRecordDoesNotFit when the payload is not wholly below end or the
// type has none (outside 4 to 47, 37, 42; a bad compact transform in type 26).
uint32_t TypedRecordPayloadSize(uint32_t type, uint32_t payload, uint32_t end);
inline constexpr uint32_t kRecordDoesNotFit = 0xFFFFFFFF;

// Queues the record at address as a deferred channel record of this frame.
void QueueDeferredRecord(uint32_t address);

// What a typed record that is not deferred does: the player of the event records installs it
// (type, and the address of the payload after the 2-byte header, wholly inside the stream).
using TrackEventAction = void (*)(uint32_t type, uint32_t payload);
void SetTrackEventAction(TrackEventAction action);

}  // namespace tavo::motion::animation

// Entries of the event track's state, start and stream readers that the frame player calls, until
// their own headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::animation {

// cursor = stream start, position counter = 0, track time = 0, start clock = the engine clock.
inline constexpr vdk::guest::Entry<0x821148D8, void()> kBeginEventTrackPlayback;
// Playback state 0; the quit-on-end handling; the level teardown step.
inline constexpr vdk::guest::Entry<0x82114DE8, void()> kStopEventTrack;
// Consumes the typed record at the cursor (types 8, 9 and 26 are queued as deferred records).
inline constexpr vdk::guest::Entry<0x82115DC8, void()> kReadTypedTrackRecord;
// Consume the node record at the cursor for the node (flag bits 0x100 .. 0x800; bit 0x1000).
inline constexpr vdk::guest::Entry<0x82117248, void(uint32_t node)> kReadNodeFlagRecord;
inline constexpr vdk::guest::Entry<0x82117388, void(uint32_t node)> kReadNodePlacementRecord;
// Reads the compact half transform at the cursor into the 42-byte buffer, advancing the cursor.
inline constexpr vdk::guest::Entry<0x82115660, void(uint32_t half_transform)>
    kReadCompactHalfTransform;
// Widens the 42-byte half transform into the transform.
inline constexpr vdk::guest::Entry<0x82115168, void(uint32_t transform, uint32_t half_transform)>
    kExpandHalfTransform;

// The size of the block the stream lies in (the work buffer).
inline constexpr uint32_t kEventTrackStreamSize = 2048000;

}  // namespace tavo::motion::animation

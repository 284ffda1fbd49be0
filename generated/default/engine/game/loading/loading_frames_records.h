// State of the loading-frame thread and the load lock.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/game_records.h"

namespace tavo::engine::game {

// The load lock: a console critical section (28 bytes).
inline constexpr uint32_t kLoadLock = 0x82BFE040;
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadingThreadId{0x82BFE05C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadingThreadHandle{0x82BFE060};
// The memory channels current before a loading frame, put back after it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedSecondChannel{0x82BFE068};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSavedFirstChannel{0x82BFE069};
// 0 while the thread is in a frame; 1 once it found no work and gave the main thread back.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLoadingThreadIdle{0x82836F40};
// 1 while the loading-frame thread holds the main thread suspended.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMainThreadSuspended{0x82875E14};
// The loading flag: the main thread is still loading, so it is resumed between frames.
inline constexpr auto kLoadingFlag = kSystemByteA;
// 1 from BeginLoadingFrames to EndLoadingFrames.
inline constexpr vdk::GuestPtr<vdk::be_u8> kFramesActiveFlag{0x82875E0B};
// Set by the level-load step at the start of every level load.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLevelLoadMark{0x82875E0D};
// Cleared by BeginLoadingFrames, set by MarkLoadingFrames.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLoadingMark{0x82875E0E};
// The save the front end asked for (a zero-terminated name; a nonzero first byte asks the
// loading-frame thread to write it), 256 bytes.
inline constexpr uint32_t kPendingSaveName = 0x82875E18;
inline constexpr uint32_t kPendingSaveNameBytes = 256;
// The word of a player record that points to its current object (the focus record's focus node).
inline constexpr uint32_t kPlayerRecordCurrentObject = 4;

}  // namespace tavo::engine::game

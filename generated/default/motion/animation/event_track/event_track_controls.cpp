// The event track's controls: start, begin, stop and quit, the track name and slot table, and the
// work buffer that holds the record stream.
#include <vdk/guest/guest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "motion/animation/event_track/event_track_api.h"

namespace tavo::motion::animation {

void BeginEventTrackPlayback() {
  vdk::guest::Enter(kBeginEventTrackPlayback);
  const uint32_t start = *kEventTrackStreamStart;
  if (start == 0 || *kEventTrackStreamEnd <= start) {
    // No stream was loaded (the work buffer is not cleared): nothing may be read from it.
    *kEventTrackPlaybackState = kEventTrackStopped;
    *kEventTrackStartCountdown = 0;
    return;
  }
  *kEventTrackCursor = start;
  *kEventTrackPosition = 0;
  *kEventTrackTime = 0;
  *kEventTrackStartClock = *engine::objects::kEngineClock;
}
VDK_GUEST_FUNCTION(kBeginEventTrackPlayback, BeginEventTrackPlayback);

void StartEventTrack(uint32_t delay) {
  vdk::guest::Enter(kStartEventTrack);
  *kEventTrackPlaybackState = kEventTrackPlaying;
  if (delay == 0) {
    BeginEventTrackPlayback();
  } else {
    *kEventTrackStartCountdown = delay;
  }
}
VDK_GUEST_FUNCTION(kStartEventTrack, StartEventTrack);

void QuitFromEventTrack() {
  vdk::guest::Enter(kQuitFromEventTrack);
  *kEventTrackQuitOnEnd = 0;
  engine::game::kSetEngineMode(2);
}
VDK_GUEST_FUNCTION(kQuitFromEventTrack, QuitFromEventTrack);

void StopEventTrack() {
  vdk::guest::Enter(kStopEventTrack);
  const uint16_t quit = *kEventTrackQuitOnEnd;
  *kEventTrackPlaybackState = kEventTrackStopped;
  if (quit == 1) QuitFromEventTrack();
  engine::game::kRestartRunningLevel();
}
VDK_GUEST_FUNCTION(kStopEventTrack, StopEventTrack);

void SetEventTrackName(uint32_t name) {
  vdk::guest::Enter(kSetEventTrackName);
  // Bounded to the 32-byte field: a longer name would run over the pending level name behind it.
  const std::string text = vdk::guest::ReadString(name, kEventTrackNameSize - 1);
  vdk::guest::WriteString(kEventTrackName, text, kEventTrackNameSize);
  *kEventTrackNameSet = 1;
}
VDK_GUEST_FUNCTION(kSetEventTrackName, SetEventTrackName);

void SetEventTrackSlot(uint32_t value, uint32_t slot) {
  vdk::guest::Enter(kSetEventTrackSlot);
  if (slot >= kEventTrackSlotCount) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);  // the table has no such slot: nothing is written
    return;
  }
  kEventTrackSlots[static_cast<int32_t>(slot)] = value;
}
VDK_GUEST_FUNCTION(kSetEventTrackSlot, SetEventTrackSlot);

uint32_t EventTrackSlot(uint32_t slot) {
  if (slot >= kEventTrackSlotCount) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return 0;
  }
  return kEventTrackSlots[static_cast<int32_t>(slot)];
}

void EventTrackNoOp() { vdk::guest::Enter(kEventTrackNoOp); }
VDK_GUEST_FUNCTION(kEventTrackNoOp, EventTrackNoOp);

void AllocateWorkBuffer() {
  vdk::guest::Enter(kAllocateWorkBuffer);
  // A new block per call, as the game does: the boot step (engine modes 1 and 10) and each
  // track-start built-in call it; no memory channel shows that an earlier block is still held.
  const uint32_t buffer = engine::memory::kEngineAlloc(kWorkBufferSize, 1);
  if (buffer == 0) vdk::guest::Trap(vdk::trap::kDebugBreak);
  *kEventTrackStreamStart = buffer;
  *kEventTrackStreamEnd = buffer;  // empty until a stream is loaded into it
  vdk::guest::At<vdk::be_u8>(kPendingLevelName) = 0;
}
VDK_GUEST_FUNCTION(kAllocateWorkBuffer, AllocateWorkBuffer);

void ComposeTrackPath(uint32_t name) {
  vdk::guest::Enter(kComposeTrackPath);
  // The path built from the level's name and number and this name is not passed on or kept by
  // the game: the routine has no effect.
  static_cast<void>(name);
}
VDK_GUEST_FUNCTION(kComposeTrackPath, ComposeTrackPath);

void ApplyPendingReplayName() {
  vdk::guest::Enter(kApplyPendingReplayName);
  if (*kEventTrackNameSet == 0) return;
  ComposeTrackPath(kEventTrackName);
  *kEventTrackNameSet = 0;
}
VDK_GUEST_FUNCTION(kApplyPendingReplayName, ApplyPendingReplayName);

void ClearReplayFrameFlag() {
  vdk::guest::Enter(kClearReplayFrameFlag);
  *kEventTrackFrameFlag = 0;
}
VDK_GUEST_FUNCTION(kClearReplayFrameFlag, ClearReplayFrameFlag);

}  // namespace tavo::motion::animation

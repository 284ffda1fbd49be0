// The loading-frame thread: while the main thread loads the next level it runs the per-frame
// step, only ever with the main thread suspended, so the two threads never run game code at once.
#include <atomic>

#include <vdk/guest/atomic.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading/loading_frames_records.h"
#include "engine/game/loading_frames_internal.h"
#include "frontend/menus/menus_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "motion/camera/records/records_api.h"

namespace tavo::engine::game {
namespace {

bool FramesWanted() {
  std::atomic_thread_fence(std::memory_order_acquire);
  return *kLoadingScreenFlag != 0 || *kLoadingFlag != 0;
}

// The camera follows the focus node (the focus record's current object) into the frame; without
// a focus record there is nothing to follow.
void SnapCameraToFocusNode() {
  const uint32_t focus_record =
      *EngineStateField<vdk::be_u32>(offsetof(EngineStateBlock, player_records));
  if (focus_record == 0) return;
  motion::camera::kSnapCameraToObject(
      vdk::guest::At<vdk::be_u32>(focus_record + kPlayerRecordCurrentObject));
}

// One frame with the main thread stopped: the lock order is load lock, engine memory lock, heap
// lock, and the main thread is suspended only while this thread holds all three, so it never
// stops holding one of them.
void RunLoadingFrame() {
  vdk::guest::StoreRelease(*kLoadingThreadIdle, 0u);
  EnterLoadLock();
  memory::kLockEngineMemory();
  vdk::kernel::EnterCriticalSection(memory::kHeapLock);
  SuspendMainThread();
  vdk::kernel::LeaveCriticalSection(memory::kHeapLock);
  memory::kUnlockEngineMemory();

  *kSavedFirstChannel = memory::kGetFirstChannel();
  *kSavedSecondChannel = memory::kGetSecondChannel();
  SnapCameraToFocusNode();
  kRunFrameStep();
  memory::kSetFirstChannel(*kSavedFirstChannel);
  memory::kSetSecondChannel(*kSavedSecondChannel);
  LeaveLoadLock();
}

}  // namespace

uint32_t LoadingFrameThreadProc(uint32_t /*parameter*/) {
  vdk::guest::Enter(kLoadingFrameThreadProc);
  for (;;) {
    if (!FramesWanted()) {
      vdk::guest::StoreRelease(*kLoadingThreadIdle, 1u);
      ResumeMainThread();
      EngineThreadSleep(0);
      continue;
    }
    RunLoadingFrame();
    std::atomic_thread_fence(std::memory_order_acquire);
    if (*kLoadingFlag != 0) {
      ResumeMainThread();
      EngineThreadSleep(3);
      continue;
    }
    // Loading is over: the main thread stays stopped and a pending save is written between frames.
    if (vdk::guest::At<vdk::be_u8>(kPendingSaveName) != 0) {
      frontend::menus::kSaveGameToStorage(kPendingSaveName, 0);
      vdk::guest::At<vdk::be_u8>(kPendingSaveName) = 0;
    }
  }
}
VDK_GUEST_FUNCTION(kLoadingFrameThreadProc, LoadingFrameThreadProc);

void CreateLoadingFrameThread() {
  vdk::guest::Enter(kCreateLoadingFrameThread);
  vdk::kernel::InitializeCriticalSection(kLoadLock);
  const uint32_t handle = vdk::kernel::CreateThread(
      0, 0, kLoadingFrameThreadProc.kAddress, 0, vdk::kernel::kCreateSuspended,
      vdk::GuestPtr<vdk::be_u32>(kLoadingThreadId.address()));
  vdk::guest::StoreRelease(*kLoadingThreadHandle, handle);
}
VDK_GUEST_FUNCTION(kCreateLoadingFrameThread, CreateLoadingFrameThread);

}  // namespace tavo::engine::game

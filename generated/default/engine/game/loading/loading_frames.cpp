// The loading-frame flags, the load lock and the suspension of the two threads: what the main
// thread and the loading-frame thread use to hand the game back and forth.
#include <atomic>

#include <vdk/guest/atomic.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/loading/loading_frames_records.h"
#include "engine/game/loading_frames_internal.h"

namespace tavo::engine::game {
namespace {

void PlatformSleep(uint32_t milliseconds) {
  vdk::kernel::Sleep(milliseconds);
}

std::atomic<EngineSleepFunction> g_sleep{&PlatformSleep};

}  // namespace

void EngineThreadSleep(uint32_t milliseconds) {
  g_sleep.load(std::memory_order_acquire)(milliseconds);
}

void SetEngineThreadSleep(EngineSleepFunction sleep) {
  g_sleep.store(sleep != nullptr ? sleep : &PlatformSleep, std::memory_order_release);
}

void SetLoadingFlag(uint32_t flag) {
  vdk::guest::Enter(kSetLoadingFlag);
  *kLoadingFlag = static_cast<uint8_t>(flag);
}
VDK_GUEST_FUNCTION(kSetLoadingFlag, SetLoadingFlag);

uint8_t IsLoading() {
  vdk::guest::Enter(kIsLoading);
  return *kLoadingFlag;
}
VDK_GUEST_FUNCTION(kIsLoading, IsLoading);

uint8_t AreLoadingFramesActive() {
  vdk::guest::Enter(kAreLoadingFramesActive);
  return *kFramesActiveFlag;
}
VDK_GUEST_FUNCTION(kAreLoadingFramesActive, AreLoadingFramesActive);

uint8_t GetLevelLoadMark() {
  vdk::guest::Enter(kGetLevelLoadMark);
  return *kLevelLoadMark;
}
VDK_GUEST_FUNCTION(kGetLevelLoadMark, GetLevelLoadMark);

void MarkLoadingFrames() {
  vdk::guest::Enter(kMarkLoadingFrames);
  *kLoadingMark = 1;
}
VDK_GUEST_FUNCTION(kMarkLoadingFrames, MarkLoadingFrames);

void EnterLoadLock() {
  vdk::guest::Enter(kEnterLoadLock);
  vdk::kernel::EnterCriticalSection(kLoadLock);
}
VDK_GUEST_FUNCTION(kEnterLoadLock, EnterLoadLock);

// The 0 ms sleep lets a loading-frame thread waiting for the lock take it.
void LeaveLoadLock() {
  vdk::guest::Enter(kLeaveLoadLock);
  vdk::kernel::LeaveCriticalSection(kLoadLock);
  EngineThreadSleep(0);
}
VDK_GUEST_FUNCTION(kLeaveLoadLock, LeaveLoadLock);

// The word keeps suspensions from nesting: one suspension at most, undone by one resume.
void SuspendMainThread() {
  vdk::guest::Enter(kSuspendMainThread);
  if (vdk::guest::LoadAcquire(*kMainThreadSuspended) != 0) return;
  vdk::kernel::SuspendThread(kGetMainThreadHandle());
  vdk::guest::StoreRelease(*kMainThreadSuspended, 1u);
}
VDK_GUEST_FUNCTION(kSuspendMainThread, SuspendMainThread);

void ResumeMainThread() {
  vdk::guest::Enter(kResumeMainThread);
  if (vdk::guest::LoadAcquire(*kMainThreadSuspended) != 1) return;
  vdk::guest::StoreRelease(*kMainThreadSuspended, 0u);
  vdk::kernel::ResumeThread(kGetMainThreadHandle());
}
VDK_GUEST_FUNCTION(kResumeMainThread, ResumeMainThread);

void ResumeLoadingFrameThread() {
  vdk::guest::Enter(kResumeLoadingFrameThread);
  vdk::kernel::ResumeThread(vdk::guest::LoadAcquire(*kLoadingThreadHandle));
}
VDK_GUEST_FUNCTION(kResumeLoadingFrameThread, ResumeLoadingFrameThread);

void SuspendLoadingFrameThreadWhenIdle() {
  vdk::guest::Enter(kSuspendLoadingFrameThreadWhenIdle);
  while (vdk::guest::LoadAcquire(*kLoadingThreadIdle) == 0)
    EngineThreadSleep(0);
  vdk::kernel::SuspendThread(vdk::guest::LoadAcquire(*kLoadingThreadHandle));
}
VDK_GUEST_FUNCTION(kSuspendLoadingFrameThreadWhenIdle, SuspendLoadingFrameThreadWhenIdle);

void BeginLoadingFrames() {
  vdk::guest::Enter(kBeginLoadingFrames);
  *kLevelTransitionFlag = 1;
  *kLoadingScreenFlag = 1;
  *kLoadingFlag = 1;
  *kLoadingMark = 0;
  *kFramesActiveFlag = 1;
  std::atomic_thread_fence(std::memory_order_release);
  ResumeLoadingFrameThread();
}
VDK_GUEST_FUNCTION(kBeginLoadingFrames, BeginLoadingFrames);

// Callers clear the loading-screen and loading flags first: while either is set the thread never
// becomes idle.
void EndLoadingFrames() {
  vdk::guest::Enter(kEndLoadingFrames);
  *kFramesActiveFlag = 0;
  SuspendLoadingFrameThreadWhenIdle();
}
VDK_GUEST_FUNCTION(kEndLoadingFrames, EndLoadingFrames);

}  // namespace tavo::engine::game

// The engine memory lock: a console critical section that the holding thread may take again.
#include <vdkruntime/kernel/objects_critical_section.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

void InitEngineMemoryLock() {
  vdk::guest::Enter<"InitEngineMemoryLock">();
  if (*kEngineLockReady != 0) return;
  vdk::kernel::InitializeCriticalSection(kEngineLock);
  *kEngineLockReady = 1;
}

void LockEngineMemory() {
  vdk::guest::Enter(kLockEngineMemory);
  if (*kEngineLockReady == 0) InitEngineMemoryLock();
  vdk::kernel::EnterCriticalSection(kEngineLock);
}
VDK_GUEST_FUNCTION(kLockEngineMemory, LockEngineMemory);

void UnlockEngineMemory() {
  vdk::guest::Enter(kUnlockEngineMemory);
  vdk::kernel::LeaveCriticalSection(kEngineLock);
}
VDK_GUEST_FUNCTION(kUnlockEngineMemory, UnlockEngineMemory);

}  // namespace tavo::engine::memory

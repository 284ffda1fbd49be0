// The engine memory lock: a console critical section that the holding thread may take again.
//
// The sound engine may allocate before InitEngineMemory, from its own threads, so the section is
// set up on first use, exactly once: the thread that moves the set-up byte from 0 to "setting up"
// initialises the section and then marks it ready; a thread that finds it being set up waits for
// that instead of initialising it again (which would reset a section another thread holds).
#include <atomic>
#include <thread>

#include <vdkruntime/kernel/objects_critical_section.h>
#include <vdkruntime/kernel/threads_safe_point.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_internal.h"

namespace tavo::engine::memory {

namespace {

// The set-up byte: 0 before set-up, kLockSettingUp while one thread sets the section up, then
// kLockReady (any value but those two counts as set up).
constexpr uint8_t kLockReady = 1;
constexpr uint8_t kLockSettingUp = 2;

bool IsSetUp(uint8_t byte) {
  return byte != 0 && byte != kLockSettingUp;
}

// The section's initialisation, with a trace entry of its own (the fault log names it).
void SetUpEngineMemoryLockSection() {
  vdk::guest::Enter<"SetUpEngineMemoryLockSection">();
  vdk::kernel::InitializeCriticalSection(kEngineLock);
}

std::atomic_ref<uint8_t> LockReadyByte() {
  return std::atomic_ref<uint8_t>(*reinterpret_cast<uint8_t*>(kEngineLockReady.get()));
}

}  // namespace

void InitEngineMemoryLock() {
  vdk::guest::Enter<"InitEngineMemoryLock">();
  std::atomic_ref<uint8_t> ready = LockReadyByte();
  uint8_t expected = 0;
  if (ready.compare_exchange_strong(expected, kLockSettingUp, std::memory_order_acquire)) {
    SetUpEngineMemoryLockSection();
    ready.store(kLockReady, std::memory_order_release);
    return;
  }
  // Another thread is setting it up (or has): the section is usable once it says so. The wait
  // is a safe point, as a kernel wait would be.
  while (expected == kLockSettingUp) {
    vdk::kernel::SafePoint();
    std::this_thread::yield();
    expected = ready.load(std::memory_order_acquire);
  }
}

void LockEngineMemory() {
  vdk::guest::Enter(kLockEngineMemory);
  if (!IsSetUp(LockReadyByte().load(std::memory_order_acquire))) InitEngineMemoryLock();
  vdk::kernel::EnterCriticalSection(kEngineLock);
}
VDK_GUEST_FUNCTION(kLockEngineMemory, LockEngineMemory);

void UnlockEngineMemory() {
  vdk::guest::Enter(kUnlockEngineMemory);
  vdk::kernel::LeaveCriticalSection(kEngineLock);
}
VDK_GUEST_FUNCTION(kUnlockEngineMemory, UnlockEngineMemory);

}  // namespace tavo::engine::memory

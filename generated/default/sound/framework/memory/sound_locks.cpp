// Sound locks: critical sections in blocks of sound memory, the guard that keeps a holder's
// address for a scope, and the holder member that owns its block.
#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::framework {

namespace {

// A failed allocation gives 0, which every lock operation takes as "no lock".
uint32_t CreateSoundLock() {
  // The section lives in a block taken from kSoundAlloc, and the block's guest address serves as
  // the lock's handle everywhere else.
  vdk::guest::Enter(kCreateSoundLock);
  const uint32_t lock = kSoundAlloc(kSoundLockSize);
  if (lock == 0) {
    ReportSoundAllocFailure("CreateSoundLock", kSoundLockSize);
    return 0;
  }
  // The section is initialized in place before its address leaves this function, so no caller can
  // enter a block that is still raw memory.
  vdk::kernel::InitializeCriticalSection(lock);
  return lock;
}
VDK_GUEST_FUNCTION(kCreateSoundLock, CreateSoundLock);

void FreeSoundLock(uint32_t lock) {
  vdk::guest::Enter(kFreeSoundLock);
  // Only the memory goes back here; nothing leaves the section first, so no thread may still hold
  // the lock or wait for it.
  if (lock != 0) kSoundFree(lock);
}
VDK_GUEST_FUNCTION(kFreeSoundLock, FreeSoundLock);

void SoundLockEnter(uint32_t lock) {
  vdk::guest::Enter(kSoundLockEnter);
  // A console critical section is recursive: the owning thread may enter again, and must then
  // leave once for each enter before another thread gets in.
  if (lock != 0) vdk::kernel::EnterCriticalSection(lock);
}
VDK_GUEST_FUNCTION(kSoundLockEnter, SoundLockEnter);

uint32_t SoundLockTryEnter(uint32_t lock) {
  vdk::guest::Enter(kSoundLockTryEnter);
  // A missing lock and a lock held by another thread both answer 0; SoundLockHolderHasLock tells
  // the two apart.
  return lock != 0 ? vdk::kernel::TryEnterCriticalSection(lock) : 0;
}
VDK_GUEST_FUNCTION(kSoundLockTryEnter, SoundLockTryEnter);

void SoundLockLeave(uint32_t lock) {
  vdk::guest::Enter(kSoundLockLeave);
  if (lock != 0) vdk::kernel::LeaveCriticalSection(lock);
}
VDK_GUEST_FUNCTION(kSoundLockLeave, SoundLockLeave);

}  // namespace

// Two kinds of absence are accepted: a holder address of 0, and a holder whose lock word is 0.
void SoundLockIfPresent(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockIfPresent">();
  if (holder.address() == 0) return;
  const uint32_t lock = holder->lock;
  if (lock != 0) kSoundLockEnter(lock);
}

void SoundUnlockIfPresent(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundUnlockIfPresent">();
  if (holder.address() == 0) return;
  const uint32_t lock = holder->lock;
  if (lock != 0) kSoundLockLeave(lock);
}

vdk::GuestPtr<SoundLockGuard> SoundLockGuardConstruct(vdk::GuestPtr<SoundLockGuard> guard,
                                                      vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockGuardConstruct">();
  guard->holder = holder.address();
  SoundLockIfPresent(holder);
  return guard;
}

// The lock is looked up again through the holder, not remembered from construction. The holder
// must therefore outlive the guard and keep the same lock word in between, or the leave would not
// match the enter. A guard made with holder 0 does nothing at either end.
void SoundLockGuardDestruct(vdk::GuestPtr<SoundLockGuard> guard) {
  vdk::guest::Enter<"SoundLockGuardDestruct">();
  SoundUnlockIfPresent(vdk::GuestPtr<SoundLockHolder>(guard->holder));
}

// The word is overwritten without a look at its old value, so this belongs on a new holder or on
// one whose block was already freed.
vdk::GuestPtr<SoundLockHolder> SoundLockHolderCreate(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderCreate">();
  holder->lock = kCreateSoundLock();
  return holder;
}

// The lock word keeps its value after the free, so the holder is finished until
// SoundLockHolderCreate stores a new block in it.
void SoundLockHolderFree(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderFree">();
  const uint32_t lock = holder->lock;
  if (lock != 0) kFreeSoundLock(lock);
}

// Unlike SoundLockIfPresent, the holder functions from here on read the word without testing the
// holder's address, which must not be 0.
void SoundLockHolderEnter(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderEnter">();
  const uint32_t lock = holder->lock;
  if (lock != 0) kSoundLockEnter(lock);
}

void SoundLockHolderLeave(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderLeave">();
  const uint32_t lock = holder->lock;
  if (lock != 0) kSoundLockLeave(lock);
}

uint32_t SoundLockHolderTryEnter(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderTryEnter">();
  const uint32_t lock = holder->lock;
  // Whatever nonzero value the try gives is reduced to 1, and without a block the try is not made
  // at all.
  return lock != 0 && kSoundLockTryEnter(lock) != 0 ? 1 : 0;
}

uint32_t SoundLockHolderHasLock(vdk::GuestPtr<SoundLockHolder> holder) {
  vdk::guest::Enter<"SoundLockHolderHasLock">();
  return holder->lock != 0 ? 1 : 0;
}

}  // namespace tavo::sound::framework

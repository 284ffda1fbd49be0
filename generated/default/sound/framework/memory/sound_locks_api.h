// Sound locks: the lock block, its guard and its holder.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/memory/sound_locks_records.h"
namespace tavo::sound::framework {

// A new recursive lock block, or 0 when kSoundAlloc fails (logged once).
inline constexpr vdk::guest::Entry<0x821557D8, uint32_t()> kCreateSoundLock;
inline constexpr vdk::guest::Entry<0x82155810, void(uint32_t lock)> kFreeSoundLock;
inline constexpr vdk::guest::Entry<0x82155818, void(uint32_t lock)> kSoundLockEnter;
// Nonzero when the calling thread now owns the lock; never waits.
inline constexpr vdk::guest::Entry<0x82155820, uint32_t(uint32_t lock)> kSoundLockTryEnter;
inline constexpr vdk::guest::Entry<0x82155828, void(uint32_t lock)> kSoundLockLeave;
// A class allocation pair forwarding to kSoundAlloc and kSoundFree (the same functions as
// kSoundClassAlloc and kSoundClassFree of sound_memory_api.h).
inline constexpr vdk::guest::Entry<0x82155830, uint32_t(uint32_t size)> kSoundBlockAlloc;
inline constexpr vdk::guest::Entry<0x82155838, void(uint32_t block)> kSoundBlockFree;

// Enter or leave the lock block the holder word names, when it is not 0.
void SoundLockIfPresent(vdk::GuestPtr<SoundLockHolder> holder);
void SoundUnlockIfPresent(vdk::GuestPtr<SoundLockHolder> holder);

// A guard keeps the holder's address: it enters the holder's lock when made and leaves the lock
// the holder names when destroyed.
vdk::GuestPtr<SoundLockGuard> SoundLockGuardConstruct(vdk::GuestPtr<SoundLockGuard> guard,
                                                      vdk::GuestPtr<SoundLockHolder> holder);
void SoundLockGuardDestruct(vdk::GuestPtr<SoundLockGuard> guard);

// The lock-owning member: creates its block (0 when that fails), frees it, and forwards enter,
// try-enter and leave; without a block every operation does nothing and try-enter answers 0.
vdk::GuestPtr<SoundLockHolder> SoundLockHolderCreate(vdk::GuestPtr<SoundLockHolder> holder);
void SoundLockHolderFree(vdk::GuestPtr<SoundLockHolder> holder);
void SoundLockHolderEnter(vdk::GuestPtr<SoundLockHolder> holder);
void SoundLockHolderLeave(vdk::GuestPtr<SoundLockHolder> holder);
uint32_t SoundLockHolderTryEnter(vdk::GuestPtr<SoundLockHolder> holder);
uint32_t SoundLockHolderHasLock(vdk::GuestPtr<SoundLockHolder> holder);

// Host code's scope on a lock block (0: no locking), through kSoundLockEnter / kSoundLockLeave.
class SoundLockScope {
 public:
  explicit SoundLockScope(uint32_t lock) : lock_(lock) {
    if (lock_ != 0) kSoundLockEnter(lock_);
  }
  ~SoundLockScope() {
    if (lock_ != 0) kSoundLockLeave(lock_);
  }
  SoundLockScope(const SoundLockScope&) = delete;
  SoundLockScope& operator=(const SoundLockScope&) = delete;

 private:
  uint32_t lock_;
};

}  // namespace tavo::sound::framework

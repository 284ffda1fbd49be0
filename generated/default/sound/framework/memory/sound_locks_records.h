// Sound locks: the lock block, its guard and its holder. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::framework {

// The lock block: one console critical section of 28 bytes from kSoundAlloc.
inline constexpr uint32_t kSoundLockSize = 28;

// A word naming a lock block, or 0 for no locking. Objects keep it as a member.
struct SoundLockHolder {
  vdk::be_u32 lock;
};
VDK_RECORD_SIZE(SoundLockHolder, 4);

// Keeps the address of a lock holder for a scope.
struct SoundLockGuard {
  vdk::be_u32 holder;
};
VDK_RECORD_SIZE(SoundLockGuard, 4);

}  // namespace tavo::sound::framework

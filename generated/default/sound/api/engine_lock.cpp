// The engine lock: one recursive lock block, made on first use, taken by waiting or by a try
// that gives up at once; and the remembered events.
#include <cstdint>
#include <mutex>

#include <vdk/guest/guest.h>

#include "sound/api/sound_api.h"
#include "sound/framework/memory/sound_locks_api.h"

namespace tavo::sound::api {
namespace {

// Two threads arriving first at once must not both make a block (one would be lost and the
// threads would hold different locks): the first creation is serialised on the host.
std::mutex lock_creation;

uint32_t EngineLockBlock() {
  const uint32_t lock = *kSoundEngineLockWord;
  if (lock != 0) return lock;
  const std::lock_guard<std::mutex> guard(lock_creation);
  if (*kSoundEngineLockWord == 0) *kSoundEngineLockWord = framework::kCreateSoundLock();
  return *kSoundEngineLockWord;
}

uint32_t SoundEngineLockAcquire(uint8_t try_only) {
  vdk::guest::Enter(kSoundEngineLockAcquire);
  const uint32_t lock = EngineLockBlock();
  // Without a block (no sound memory) nothing can be held: a try fails, a wait answers 1 with
  // nothing taken (the release then does nothing either).
  if (lock == 0) return try_only != 0 ? 0u : 1u;
  if (try_only == 0) {
    framework::kSoundLockEnter(lock);
    return 1;
  }
  return framework::kSoundLockTryEnter(lock) == 1 ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kSoundEngineLockAcquire, SoundEngineLockAcquire);

}  // namespace

void SoundEngineLockRelease() {
  vdk::guest::Enter<"SoundEngineLockRelease">();
  const uint32_t lock = *kSoundEngineLockWord;
  if (lock != 0) framework::kSoundLockLeave(lock);
}

void ForgetRememberedEvent() {
  vdk::guest::Enter<"ForgetRememberedEvent">();
  *kRememberedEvent = 0;
  *kPendingRememberedEvent = 0;
}

}  // namespace tavo::sound::api

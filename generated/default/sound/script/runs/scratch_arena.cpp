// The script scratch arena: one 5,000-byte buffer behind a lock, handed out by a bump position
// and reclaimed as a whole when the last block out comes back. A request that does not fit in
// what is left of the buffer is refused (0), so a run stack never passes the buffer's end; the
// callers then do not start the run.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/log_once.h>
#include <vdkruntime/logging.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/script/runs/scratch_arena_api.h"

namespace tavo::sound::script {

namespace {

vdk::GuestPtr<framework::SoundLockHolder> LockOf(vdk::GuestPtr<ScratchArena> arena) {
  return arena.Field(&ScratchArena::lock);
}

// Logged once per process; runs on several threads may be refused at once.
void ReportRefusedOnce(uint32_t size, uint32_t left) {
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "ScratchAlloc: a run stack of {} bytes does not fit in the {} bytes left of "
                    "the scratch arena; the run is refused",
                    size, left);
}

void ScratchArenaExitStep() {
  vdk::guest::Enter(kScratchArenaExitStep);
  ScratchArenaDestruct(kScratchArena);
}
VDK_GUEST_FUNCTION(kScratchArenaExitStep, ScratchArenaExitStep);

}  // namespace

vdk::GuestPtr<ScratchArena> GetScratchArena() {
  vdk::guest::Enter<"GetScratchArena">();
  const uint32_t guard = *kScratchArenaGuard;
  if ((guard & 1u) == 0) {
    *kScratchArenaGuard = guard + 1;
    ScratchArenaConstruct(kScratchArena);
    vdk::crt::Atexit(kScratchArenaExitStep.kAddress);
  }
  return kScratchArena;
}

vdk::GuestPtr<ScratchArena> ScratchArenaConstruct(vdk::GuestPtr<ScratchArena> arena) {
  vdk::guest::Enter<"ScratchArenaConstruct">();
  framework::SoundLockHolderCreate(LockOf(arena));
  arena->capacity = kScratchArenaCapacity;
  arena->start = 0;
  arena->current = 0;
  arena->live_count = 0;
  const uint32_t buffer = framework::kSoundAlloc(kScratchArenaCapacity);
  if (buffer == 0)
    framework::ReportSoundAllocFailure("ScratchArenaConstruct", kScratchArenaCapacity);
  arena->start = buffer;
  arena->current = buffer;
  return arena;
}

void ScratchArenaDestruct(vdk::GuestPtr<ScratchArena> arena) {
  vdk::guest::Enter<"ScratchArenaDestruct">();
  framework::kSoundFree(arena->start);
  // A run started by a later exit-time step finds no buffer and is refused, rather than being
  // handed the freed one.
  arena->start = 0;
  arena->current = 0;
  framework::SoundLockHolderFree(LockOf(arena));
}

uint32_t ScratchAlloc(vdk::GuestPtr<ScratchArena> arena, uint32_t size) {
  vdk::guest::Enter<"ScratchAlloc">();
  framework::SoundLockHolderEnter(LockOf(arena));
  const uint32_t start = arena->start;
  const uint32_t current = arena->current;
  const uint32_t capacity = arena->capacity;
  // What is left, from words that could have been overwritten: a bump position outside the
  // buffer leaves nothing.
  const uint32_t used = current - start;
  const uint32_t left = (start != 0 && used <= capacity) ? capacity - used : 0;
  uint32_t block = 0;
  if (start != 0 && size <= left) {
    arena->live_count = arena->live_count + 1;
    block = current;
    arena->current = current + size;
  }
  framework::SoundLockHolderLeave(LockOf(arena));
  if (block == 0) ReportRefusedOnce(size, left);
  return block;
}

void ScratchFree(vdk::GuestPtr<ScratchArena> arena, uint32_t /*block*/) {
  vdk::guest::Enter<"ScratchFree">();
  framework::SoundLockHolderEnter(LockOf(arena));
  const uint32_t live = arena->live_count;
  if (live != 0) {
    arena->live_count = live - 1;
    if (live == 1) arena->current = arena->start;
  }
  framework::SoundLockHolderLeave(LockOf(arena));
}

void ScratchArenaAtExit() {
  vdk::guest::Enter<"ScratchArenaAtExit">();
  *kScratchArenaGuard = *kScratchArenaGuard & ~uint32_t{1};
}

}  // namespace tavo::sound::script

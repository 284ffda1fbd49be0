// The open-file cache: released files kept by path and mode (ASCII case folded), newest first,
// under one lock; the oldest is closed when the cache is full.
#include <atomic>

#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/streams/crt_files_api.h"
#include "sound/streams/file_cache_api.h"

namespace tavo::sound::streams {

namespace {

using framework::kSoundAlloc;
using framework::kSoundFree;

// Most records any walk of the list visits: a list in guest memory that loops (or a count that
// lies) cannot hold a walk. Far above any capacity the engine uses.
constexpr uint32_t kWalkLimit = 4096;

CachedFilePtr Record(uint32_t address) {
  return CachedFilePtr(address);
}

// The cache's lock (made on first use when start-up has not made it yet).
uint32_t CacheLock() {
  InitSoundFileCacheLock();
  return *kSoundFileCacheLock;
}

void CloseAndFree(CachedFilePtr record) {
  kSoundCachedFileDestroy(record);
  kSoundFree(record.address());
}

// True when the text is at most kSoundFileCacheTextLimit characters.
bool WithinLimit(uint32_t text) {
  return vdk::crt::Strnlen(text, kSoundFileCacheTextLimit + 1) <= kSoundFileCacheTextLimit;
}

// Unlinks and returns the newest cached record matching the path and mode, or 0.
CachedFilePtr TakeCached(uint32_t path, uint32_t mode) {
  uint32_t previous = 0;
  uint32_t current = *kSoundFileCacheHead;
  for (uint32_t steps = 0; current != 0 && steps < kWalkLimit; ++steps) {
    const CachedFilePtr record = Record(current);
    if (kSoundCachedFileMatches(record, path, mode) != 0) {
      if (previous == 0) {
        *kSoundFileCacheHead = record->next;
      } else {
        Record(previous)->next = record->next;
      }
      *kSoundFileCacheCount = *kSoundFileCacheCount - 1;
      record->next = 0;
      return record;
    }
    previous = current;
    current = record->next;
  }
  return CachedFilePtr(0);
}

// True when the record is in the list already (a second release of it would make the list loop).
bool IsCached(uint32_t address) {
  uint32_t current = *kSoundFileCacheHead;
  for (uint32_t steps = 0; current != 0 && steps < kWalkLimit; ++steps) {
    if (current == address) return true;
    current = Record(current)->next;
  }
  return false;
}

// Closes and frees the last (oldest) record of the list.
void DropOldest() {
  const uint32_t head = *kSoundFileCacheHead;
  if (head == 0) return;
  if (Record(head)->next == 0) {
    *kSoundFileCacheHead = 0;
    CloseAndFree(Record(head));
    return;
  }
  uint32_t before_last = head;
  for (uint32_t steps = 0; steps < kWalkLimit; ++steps) {
    const uint32_t next = Record(before_last)->next;
    if (Record(next)->next == 0) {
      Record(before_last)->next = 0;
      CloseAndFree(Record(next));
      return;
    }
    before_last = next;
  }
}

CachedFilePtr SoundFileCacheOpen(uint32_t path, uint32_t mode) {
  vdk::guest::Enter(kSoundFileCacheOpen);
  if (path == 0 || mode == 0) return CachedFilePtr(0);
  if (!WithinLimit(path) || !WithinLimit(mode)) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "sound file cache: a path or mode over {} characters "
                      "is refused",
                      kSoundFileCacheTextLimit);
    return CachedFilePtr(0);
  }
  const framework::SoundLockScope lock(CacheLock());
  if (const CachedFilePtr cached = TakeCached(path, mode); cached.address() != 0) return cached;
  const uint32_t file = kSoundOpenFile(path, mode);
  if (file == 0) return CachedFilePtr(0);
  const uint32_t block = kSoundAlloc(sizeof(SoundCachedFile));
  if (block == 0) {
    framework::ReportSoundAllocFailure("SoundFileCacheOpen", sizeof(SoundCachedFile));
    kSoundCloseFile(file);  // nothing would ever close it
    return CachedFilePtr(0);
  }
  return kSoundCachedFileInit(Record(block), path, mode, file);
}
VDK_GUEST_FUNCTION(kSoundFileCacheOpen, SoundFileCacheOpen);

void SoundFileCacheRelease(CachedFilePtr record) {
  vdk::guest::Enter(kSoundFileCacheRelease);
  const framework::SoundLockScope lock(CacheLock());
  if (*kSoundFileCacheCapacity == 0) {
    if (record.address() != 0) CloseAndFree(record);
    return;
  }
  if (record.address() == 0) return;
  if (IsCached(record.address())) {
    VDK_LOG_WARN_ONCE(framework::SoundLog(),
                      "sound file cache: a record released twice is kept once");
    return;
  }
  record->fresh = 0;
  // A count at or above the capacity is full: one record leaves as this one enters.
  if (*kSoundFileCacheCount >= *kSoundFileCacheCapacity && *kSoundFileCacheHead != 0) {
    DropOldest();
  } else {
    *kSoundFileCacheCount = *kSoundFileCacheCount + 1;
  }
  record->next = *kSoundFileCacheHead;
  *kSoundFileCacheHead = record.address();
}
VDK_GUEST_FUNCTION(kSoundFileCacheRelease, SoundFileCacheRelease);

void SoundFileCacheSetCapacity(uint32_t /*unused*/, uint32_t capacity) {
  vdk::guest::Enter(kSoundFileCacheSetCapacity);
  const framework::SoundLockScope lock(CacheLock());
  *kSoundFileCacheCapacity = capacity;
  while (*kSoundFileCacheCount > capacity && *kSoundFileCacheHead != 0) {
    const CachedFilePtr newest = Record(*kSoundFileCacheHead);
    *kSoundFileCacheHead = newest->next;
    CloseAndFree(newest);
    *kSoundFileCacheCount = *kSoundFileCacheCount - 1;
  }
  if (*kSoundFileCacheHead == 0) *kSoundFileCacheCount = 0;
}
VDK_GUEST_FUNCTION(kSoundFileCacheSetCapacity, SoundFileCacheSetCapacity);

CachedFilePtr SoundCachedFileInit(CachedFilePtr record, uint32_t path, uint32_t mode,
                                  uint32_t file) {
  vdk::guest::Enter(kSoundCachedFileInit);
  record->next = 0;
  framework::kSoundStringFromCString(record.Field(&SoundCachedFile::path), path);
  framework::kSoundStringFromCString(record.Field(&SoundCachedFile::mode), mode);
  record->file = file;
  record->fresh = 1;
  return record;
}
VDK_GUEST_FUNCTION(kSoundCachedFileInit, SoundCachedFileInit);

void SoundCachedFileDestroy(CachedFilePtr record) {
  vdk::guest::Enter(kSoundCachedFileDestroy);
  kSoundCloseFile(record->file);
  framework::kSoundStringRelease(record.Field(&SoundCachedFile::mode));
  framework::kSoundStringRelease(record.Field(&SoundCachedFile::path));
}
VDK_GUEST_FUNCTION(kSoundCachedFileDestroy, SoundCachedFileDestroy);

CachedFilePtr SoundCachedFileDelete(CachedFilePtr record, uint32_t flags) {
  vdk::guest::Enter(kSoundCachedFileDelete);
  kSoundCachedFileDestroy(record);
  if ((flags & 1) != 0) kSoundFree(record.address());
  return record;
}
VDK_GUEST_FUNCTION(kSoundCachedFileDelete, SoundCachedFileDelete);

// The mode first; the path only when the modes are equal.
uint32_t SoundCachedFileMatches(CachedFilePtr record, uint32_t path, uint32_t mode) {
  vdk::guest::Enter(kSoundCachedFileMatches);
  if (vdk::crt::Stricmp(record->mode.text, mode) != 0) return 0;
  return vdk::crt::Stricmp(record->path.text, path) == 0 ? 1 : 0;
}
VDK_GUEST_FUNCTION(kSoundCachedFileMatches, SoundCachedFileMatches);

}  // namespace

void InitSoundFileCacheLock() {
  vdk::be_u32& word = *kSoundFileCacheLock;
  if (vdk::guest::LoadAcquire(word) != 0) return;
  const uint32_t lock = framework::kCreateSoundLock();
  if (lock == 0) return;
  // Two first uses at once each make a lock: the one whose lock lands in the word wins, the
  // other gives its block back and uses the winner's.
  uint32_t expected = 0;  // 0 reads the same in either byte order
  std::atomic_ref<uint32_t> raw(*reinterpret_cast<uint32_t*>(&word));
  if (!raw.compare_exchange_strong(expected, vdk::mem::ByteSwap(lock), std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
    framework::kFreeSoundLock(lock);
  }
}

}  // namespace tavo::sound::streams

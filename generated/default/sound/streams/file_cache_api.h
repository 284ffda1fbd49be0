// The open-file cache: files shared by path (ASCII case folded) and mode, under one lock.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/streams/file_cache_records.h"
namespace tavo::sound::streams {

using CachedFilePtr = vdk::GuestPtr<SoundCachedFile>;

// A record whose file is open in the mode: a released one with the same path and mode (newest
// first, fresh 0, its position as its last user left it), or a new one (fresh 1); 0 when the
// file cannot be opened, the record cannot be had or the path or mode is 0 or too long.
// also: SoundFileOpenCached
inline constexpr vdk::guest::Entry<0x821537A0, CachedFilePtr(uint32_t path, uint32_t mode)>
    kSoundFileCacheOpen;
// Gives a record back: kept at the head of the cache (the oldest closed when the cache is full),
// or closed and freed at once when the capacity is 0. A record already in the cache is not taken
// a second time. also: SoundFileCloseCached
inline constexpr vdk::guest::Entry<0x82153558, void(CachedFilePtr record)> kSoundFileCacheRelease;
// Sets the capacity and closes records from the newest end until the count fits.
inline constexpr vdk::guest::Entry<0x82153720, void(uint32_t unused, uint32_t capacity)>
    kSoundFileCacheSetCapacity;
inline constexpr vdk::guest::Entry<0x821536D0, CachedFilePtr(CachedFilePtr record, uint32_t path,
                                                             uint32_t mode, uint32_t file)>
    kSoundCachedFileInit;
// Closes the file and releases the mode and path strings; the record is not freed.
inline constexpr vdk::guest::Entry<0x821534A0, void(CachedFilePtr record)> kSoundCachedFileDestroy;
inline constexpr vdk::guest::Entry<0x82153508, CachedFilePtr(CachedFilePtr record, uint32_t flags)>
    kSoundCachedFileDelete;
// 1 when the record's mode and path equal the texts with 'A' to 'Z' folded to lower case.
inline constexpr vdk::guest::Entry<0x82153668,
                                   uint32_t(CachedFilePtr record, uint32_t path, uint32_t mode)>
    kSoundCachedFileMatches;

// The longest path or mode text the cache copies (longer ones are refused).
inline constexpr uint32_t kSoundFileCacheTextLimit = 1024;

// Makes the cache's lock block when it is not there yet (the start-up initialiser); safe when
// two threads make their first use of the cache at once.
void InitSoundFileCacheLock();

}  // namespace tavo::sound::streams

// The sound engine's memory wrappers: every block from the memory manager's sound channel.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/entry.h>
#include <vdkruntime/logging.h>

namespace tavo::sound::framework {

// A block of at least the byte count from the memory manager's sound channel, or 0.
inline constexpr vdk::guest::Entry<0x82149A98, uint32_t(uint32_t size)> kSoundAlloc;
// Returns a block from kSoundAlloc (0 does nothing).
inline constexpr vdk::guest::Entry<0x82149AA0, void(uint32_t block)> kSoundFree;
// Copies the byte count from the source to the destination.
inline constexpr vdk::guest::Entry<0x82149A40,
                                   void(uint32_t destination, uint32_t source, uint32_t size)>
    kSoundMemCopy;
// True while kSoundMemCopy is served by the engine's own copy (no other function registered over
// it), so that a caller may copy a few bytes itself with the same result.
bool SoundMemCopyIsOwn();

// The allocation and deallocation functions of the engine's classes (forward to kSoundAlloc and
// kSoundFree).
inline constexpr vdk::guest::Entry<0x8216AB38, uint32_t(uint32_t size)> kSoundClassAlloc;
inline constexpr vdk::guest::Entry<0x8216AB40, void(uint32_t block)> kSoundClassFree;

// Forwards to kSoundFree: the give-back of an object's block whose construction an exception
// left (the unwind steps of the classes' create functions).
inline constexpr vdk::guest::Entry<0x821483E8, void(uint32_t block)> kSoundObjectFree;

// The block resized (possibly moved) on the sound channel, or 0.
uint32_t SoundRealloc(uint32_t block, uint32_t size);
// memmove: overlapping ranges in either direction give the source bytes as they were.
void SoundMemMove(uint32_t destination, uint32_t source, uint32_t size);
// memset with the low byte of the fill value.
void SoundMemSet(uint32_t destination, uint32_t value, uint32_t size);
// first[i] - second[i] (unsigned bytes) at the first difference, 0 when equal or size is 0.
int32_t SoundMemCompare(uint32_t first, uint32_t second, uint32_t size);

// The containers' stateless allocator: the allocator object is ignored. Its byte-count-only
// forms are kSoundAlloc and kSoundFree themselves.
uint32_t SoundAllocatorAllocate(uint32_t allocator, uint32_t size);
void SoundAllocatorDeallocate(uint32_t allocator, uint32_t block);

// The sound engine's log category ("sound").
vdk::LogCategoryId SoundLog();
// Logs, once per operation name for the process, that kSoundAlloc refused size bytes and the
// operation failed cleanly instead (nothing was stored through address 0).
void ReportSoundAllocFailure(std::string_view operation, uint32_t size);

}  // namespace tavo::sound::framework

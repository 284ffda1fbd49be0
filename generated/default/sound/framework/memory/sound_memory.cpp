// The sound engine's memory wrappers over the memory manager's sound channel.
#include <mutex>
#include <set>
#include <string>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/function_table.h>

#include "engine/memory/memory_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"

namespace tavo::sound::framework {

namespace {

uint32_t SoundAlloc(uint32_t size) {
  vdk::guest::Enter(kSoundAlloc);
  return engine::memory::SoundMemoryAlloc(size);
}
VDK_GUEST_FUNCTION(kSoundAlloc, SoundAlloc);

// The hook clears the variable it is given: a local copy, so the caller's word stays as it was.
void SoundFree(uint32_t block) {
  vdk::guest::Enter(kSoundFree);
  vdk::guest::StackLocal<vdk::be_u32> copy;
  *copy = block;
  engine::memory::SoundMemoryFree(copy.ptr());
}
VDK_GUEST_FUNCTION(kSoundFree, SoundFree);

void SoundMemCopy(uint32_t destination, uint32_t source, uint32_t size) {
  vdk::guest::Enter(kSoundMemCopy);
  // This has memcpy's contract, so the two ranges must not overlap; SoundMemMove is the one for
  // ranges that may.
  vdk::crt::Memcpy(destination, source, size);
}
VDK_GUEST_FUNCTION(kSoundMemCopy, SoundMemCopy);

// The engine's classes allocate and free through two identical forwarding pairs.
inline constexpr vdk::guest::EntrySet<kSoundClassAlloc, kSoundBlockAlloc> kClassAllocEntries;
inline constexpr vdk::guest::EntrySet<kSoundClassFree, kSoundBlockFree> kClassFreeEntries;

// One body answers both entries of the set, so a block may be taken through one pair and returned
// through the other: both end in kSoundAlloc and kSoundFree.
uint32_t SoundClassAlloc(uint32_t size) {
  vdk::guest::Enter(kClassAllocEntries);
  return kSoundAlloc(size);
}
VDK_GUEST_FUNCTION(kClassAllocEntries, SoundClassAlloc);

void SoundClassFree(uint32_t block) {
  vdk::guest::Enter(kClassFreeEntries);
  kSoundFree(block);
}
VDK_GUEST_FUNCTION(kClassFreeEntries, SoundClassFree);

void SoundObjectFree(uint32_t block) {
  vdk::guest::Enter(kSoundObjectFree);
  kSoundFree(block);
}
VDK_GUEST_FUNCTION(kSoundObjectFree, SoundObjectFree);

}  // namespace

bool SoundMemCopyIsOwn() {
  using Copy = void(uint32_t, uint32_t, uint32_t);
  // The function table is asked which function now stands at the entry's address. The answer holds
  // for the moment of the call, so a registration made later changes it.
  return vdk::runtime::TypedTableFunction<Copy>(kSoundMemCopy.kAddress) == &SoundMemCopy;
}

uint32_t SoundRealloc(uint32_t block, uint32_t size) {
  vdk::guest::Enter<"SoundRealloc">();
  // The result can be a different address, so the caller has to store it in place of the old one.
  // A 0 is not reported here, which leaves the test to the caller.
  return engine::memory::SoundMemoryResize(block, size);
}

void SoundMemMove(uint32_t destination, uint32_t source, uint32_t size) {
  vdk::guest::Enter<"SoundMemMove">();
  vdk::crt::Memmove(destination, source, size);
}

void SoundMemSet(uint32_t destination, uint32_t value, uint32_t size) {
  vdk::guest::Enter<"SoundMemSet">();
  // The mask drops everything above the low byte: a value of 0x1234 fills the range with 0x34.
  vdk::crt::Memset(destination, static_cast<int32_t>(value & 0xFF), size);
}

int32_t SoundMemCompare(uint32_t first, uint32_t second, uint32_t size) {
  vdk::guest::Enter<"SoundMemCompare">();
  for (uint32_t i = 0; i < size; ++i) {
    // Both bytes are widened to signed 32-bit values before the subtraction, so it cannot wrap:
    // 0x80 against 0x7F gives 1, and 0x00 against 0xFF gives -255.
    const int32_t a = vdk::guest::At<uint8_t>(first + i);
    const int32_t b = vdk::guest::At<uint8_t>(second + i);
    if (a != b) return a - b;
  }
  return 0;
}

uint32_t SoundAllocatorAllocate(uint32_t /*allocator*/, uint32_t size) {
  vdk::guest::Enter<"SoundAllocatorAllocate">();
  return kSoundAlloc(size);
}

void SoundAllocatorDeallocate(uint32_t /*allocator*/, uint32_t block) {
  vdk::guest::Enter<"SoundAllocatorDeallocate">();
  kSoundFree(block);
}

vdk::LogCategoryId SoundLog() {
  // The category is registered on the first call and the id is kept for all later ones; C++ makes
  // this initialization happen once even when threads race to it.
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("sound");
  return id;
}

void ReportSoundAllocFailure(std::string_view operation, uint32_t size) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> reported;
  {
    // The mutex covers only the set and is released before the log call, so a slow log write does
    // not hold up other threads that report.
    const std::lock_guard<std::mutex> lock(mutex);
    // The insertion fails when the name is already in the set. Only the first size is therefore
    // logged for an operation: a failure at 28 bytes hides a later one at 64 under the same name.
    // The set keeps its own copy of the name, so the view need not outlive the call.
    if (!reported.emplace(operation).second) return;
  }
  VDK_LOG_WARN(SoundLog(), "{}: no sound memory for {} bytes; the operation does nothing",
               operation, size);
}

}  // namespace tavo::sound::framework

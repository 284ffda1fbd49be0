// Fixed allocation wrappers, the release functions and the deleting destructor shapes.
#include "online/strings/memory/allocation_wrappers.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/containers/intrusive_list_ranges.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::CurrentFrameworkAllocator;
using core_runtime::FrameworkFree;

constexpr uint32_t kDeleteStorage = 1;
constexpr uint32_t kSizedBlockHeader = 4;
constexpr uint32_t kClearedWords = 12;
constexpr uint32_t kHeldListOffset = 4;

// The shared tail of the kObject destructors. The returned address may name storage already given
// back, so callers may use it as a value but not read through it.
uint32_t ReleaseWhenAsked(uint32_t object, uint32_t flags) {
  // Only bit 0 counts: flags 1 and 3 release the storage, flags 0 and 2 leave it alone.
  if ((flags & kDeleteStorage) != 0)
    FrameworkFree(CurrentFrameworkAllocator(), object,
                  static_cast<uint32_t>(AllocationCategory::kObject));
  return object;
}

}  // namespace

uint32_t PlainAllocSized(uint32_t size) {
  vdk::guest::Enter(kPlainAllocSizedEntry);
  return core_runtime::FrameworkAllocate(size, AllocationCategory::kSized);
}
VDK_GUEST_FUNCTION(kPlainAllocSizedEntry, PlainAllocSized);

// The category has to match the one PlainAllocSized allocates with, as the two form a pair.
void PlainFreeSized(uint32_t pointer) {
  vdk::guest::Enter(kPlainFreeSizedEntry);
  core_runtime::FrameworkRelease(pointer, AllocationCategory::kSized);
}
VDK_GUEST_FUNCTION(kPlainFreeSizedEntry, PlainFreeSized);

void ContainerDeallocate(uint32_t /*allocator*/, uint32_t pointer) {
  vdk::guest::Enter<"ContainerDeallocate">();
  core_runtime::FrameworkRelease(pointer, AllocationCategory::kContainer);
}

// The address passed is already the start of the block, so nothing is subtracted here, unlike in
// SizedBlockFree.
void ObjectArrayFree(uint32_t count_word) {
  vdk::guest::Enter<"ObjectArrayFree">();
  core_runtime::FrameworkRelease(count_word, AllocationCategory::kArray);
}

void SizedBlockFree(uint32_t data) {
  vdk::guest::Enter<"SizedBlockFree">();
  // Tested before the subtraction, because 0 - 4 would wrap to 0xFFFFFFFC and no longer look like
  // null to the release.
  if (data == 0) return;
  // Data at 0x1004 belongs to the block that starts at 0x1000, and that start is what the
  // allocator is given.
  core_runtime::FrameworkRelease(data - kSizedBlockHeader, AllocationCategory::kSized);
}

uint32_t DeleteRestoringTable(uint32_t object, uint32_t flags, uint32_t table) {
  vdk::guest::Enter<"DeleteRestoringTable">();
  // Written before the tail runs, since the object's storage may be gone afterwards.
  vdk::guest::At<vdk::be_u32>(object) = table;
  return ReleaseWhenAsked(object, flags);
}

uint32_t DeleteRestoringMemberTable(uint32_t object, uint32_t flags, uint32_t member_table) {
  vdk::guest::Enter<"DeleteRestoringMemberTable">();
  vdk::guest::At<vdk::be_u32>(object + 16) = member_table;
  return ReleaseWhenAsked(object, flags);
}

uint32_t DeletePlainObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeletePlainObject">();
  return ReleaseWhenAsked(object, flags);
}


uint32_t DeleteClearingTwelveWords(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeleteClearingTwelveWords">();
  // Clears bytes 0 to 47 whether or not the storage is released, so the object must be at least 48
  // bytes long.
  for (uint32_t i = 0; i < kClearedWords; ++i)
    vdk::guest::At<vdk::be_u32>(object + 4 * i) = 0;
  return ReleaseWhenAsked(object, flags);
}

uint32_t DeletePoolCodeObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeletePoolCodeObject">();
  // ReleaseWhenAsked does not fit here: it releases as kObject, and this storage belongs to
  // kPoolChunk.
  if ((flags & kDeleteStorage) != 0)
    core_runtime::FrameworkRelease(object, AllocationCategory::kPoolChunk);
  return object;
}

uint32_t IntrusiveListHolderDelete(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter<"IntrusiveListHolderDelete">();
  // The list record lies inside the holder, so it must be cleared while the holder's storage still
  // exists.
  IntrusiveListClear<core_runtime::ListLinks::kWords3And4>(holder + kHeldListOffset);
  if ((flags & kDeleteStorage) != 0) vdk::crt::OperatorDelete(holder);
  return holder;
}

}  // namespace tavo::online::strings

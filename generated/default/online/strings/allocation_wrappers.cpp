// Fixed allocation wrappers and the deleting destructor shapes.
#include "online/strings/allocation_wrappers.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"

namespace tavo::online::strings {
namespace {

using core_runtime::AllocationCategory;
using core_runtime::CurrentFrameworkAllocator;
using core_runtime::FrameworkFree;

// Wraps the framework allocator with fixed categories and supplies common endings for deleting
// destructors. The delete functions first restore a table word where the object has one, then
// share one helper that frees the storage if asked. They run no other cleanup, so anything the
// object owns has to be released beforehand.
constexpr uint32_t kDeleteStorage = 1;

// Only bit 0 counts: flags 3 frees the object, flags 2 does not. The address is returned either
// way, and after a free it must not be followed.
uint32_t ReleaseWhenAsked(uint32_t object, uint32_t flags) {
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

void PlainFreeSized(uint32_t pointer) {
  vdk::guest::Enter(kPlainFreeSizedEntry);
  // Uses the same category as PlainAllocSized, so the two form a pair.
  core_runtime::FrameworkRelease(pointer, AllocationCategory::kSized);
}
VDK_GUEST_FUNCTION(kPlainFreeSizedEntry, PlainFreeSized);

void ContainerDeallocate(uint32_t /*allocator*/, uint32_t pointer) {
  vdk::guest::Enter<"ContainerDeallocate">();
  core_runtime::FrameworkRelease(pointer, AllocationCategory::kContainer);
}

uint32_t DeleteRestoringTable(uint32_t object, uint32_t flags, uint32_t table) {
  vdk::guest::Enter<"DeleteRestoringTable">();
  // Written before the helper runs, as the object's memory may be gone afterwards.
  vdk::guest::At<vdk::be_u32>(object) = table;
  return ReleaseWhenAsked(object, flags);
}

uint32_t DeleteRestoringMemberTable(uint32_t object, uint32_t flags, uint32_t member_table) {
  vdk::guest::Enter<"DeleteRestoringMemberTable">();
  // Here the table word belongs to a member 16 bytes into the object; the word at offset 0 is left
  // alone, and the release still takes the object's own address.
  vdk::guest::At<vdk::be_u32>(object + 16) = member_table;
  return ReleaseWhenAsked(object, flags);
}

uint32_t DeletePlainObject(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"DeletePlainObject">();
  return ReleaseWhenAsked(object, flags);
}

}  // namespace tavo::online::strings

// The reference-counted base: constructors, the atomic count and the base's deleting destructor.
#include "online/foundation/objects/ref_counted.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/guest_word_atomic.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Implements shared ownership by a count in the object's second word, next to its method table
// address. These three addresses fill slots 0 to 2 in that order, which the slot constants used
// for calls rely on. AddRef and Release both go through one atomic add, and the Release that
// reaches zero calls slot 0 of the object's own table, so a derived class's destructor runs rather
// than the base's.
constexpr std::array<uint32_t, 3> kRefCountedSlots{kRefCountedDeletingDestructorEntry.kAddress,
                                                   kRefCountedAddRefEntry.kAddress,
                                                   kRefCountedReleaseEntry.kAddress};
constinit const FrameworkClass kRefCountedClass{"RefCounted", kRefCountedSlots};

inline constexpr vdk::guest::Method<kAddRefSlot, uint32_t(uint32_t)> kAddRef;
inline constexpr vdk::guest::Method<kReleaseSlot, void(uint32_t)> kRelease;
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)>
    kDeletingDestructor;

// Adds `delta` to the count word atomically; returns the new count.
uint32_t AddToCount(uint32_t object, uint32_t delta) {
  // The atomic add yields the count before the change, so delta is added again to get this call's
  // own result: 2 plus 0xFFFFFFFF wraps to 1. Reading the word afresh could pick up another
  // thread's change.
  return AtomicAddGuestWord(object + offsetof(RefCountedRecord, count), delta) + delta;
}

// The base's two words: the base class's table and `count`.
void StoreBase(uint32_t object, uint32_t count) {
  // These are plain writes, so no other thread may be using the object's count at this point.
  RefCountedRecord& record = At<RefCountedRecord>(object);
  record.table = RefCountedTable();
  record.count = count;
}

}  // namespace

uint32_t RefCountedTable() {
  return kRefCountedClass.Table();
}

uint32_t RefCountedInit(uint32_t object) {
  vdk::guest::Enter<"RefCountedInit">();
  StoreBase(object, 1);
  return object;
}

uint32_t RefCountedInitZero(uint32_t object) {
  vdk::guest::Enter<"RefCountedInitZero">();
  // An AddRef has to come before the first Release: 0 to 1, then back to 0, which destroys the
  // object.
  StoreBase(object, 0);
  return object;
}

void RefCountedDestroy(uint32_t object) {
  vdk::guest::Enter<"RefCountedDestroy">();
  StoreBase(object, 0);
}

uint32_t RefCountedDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"RefCountedDeletingDestructor">();
  RefCountedDestroy(object);
  // Freeing comes last because the destroy step still writes to the object. With bit 0 set, the
  // returned address no longer names a live object.
  if ((flags & kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kRefCountedDeletingDestructorEntry, RefCountedDeletingDestructor);

uint32_t RefCountedAddRef(uint32_t object) {
  vdk::guest::Enter<"RefCountedAddRef">();
  AddToCount(object, 1);
  return object;
}
VDK_GUEST_FUNCTION(kRefCountedAddRefEntry, RefCountedAddRef);

void RefCountedRelease(uint32_t object) {
  vdk::guest::Enter<"RefCountedRelease">();
  // Only the caller whose own subtraction gives 0 goes on, so two threads releasing together
  // cannot both destroy.
  if (AddToCount(object, 0xFFFFFFFFu) != 0) return;
  kDeletingDestructor(object, kDeleteStorage);
}
VDK_GUEST_FUNCTION(kRefCountedReleaseEntry, RefCountedRelease);

uint32_t RefCountedAddRefCall(uint32_t object) {
  return kAddRef(object);
}

void RefCountedReleaseCall(uint32_t object) {
  kRelease(object);
}

uint32_t GetSecondWord(uint32_t object) {
  // Other threads may change the count right after this read.
  return At<RefCountedRecord>(object).count;
}

}  // namespace tavo::online::foundation

// The reference-counted base: constructors, the atomic count and the base's deleting destructor.
#include "online/foundation/ref_counted.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/framework_allocator.h"
#include "online/foundation/foundation_object_records.h"
#include "online/foundation/framework_class.h"
#include "online/foundation/object_methods.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// The order is part of the calling convention: destructor, add, release have to sit at the
// positions that the slot constants below name.
constexpr std::array<uint32_t, 3> kRefCountedSlots{kRefCountedDeletingDestructorEntry.kAddress,
                                                   kRefCountedAddRefEntry.kAddress,
                                                   kRefCountedReleaseEntry.kAddress};
constinit const FrameworkClass kRefCountedClass{"RefCounted", kRefCountedSlots};

// These calls look the function up in the object's table, so a derived class that replaces a slot
// is respected.
inline constexpr vdk::guest::Method<kAddRefSlot, uint32_t(uint32_t)> kAddRef;
inline constexpr vdk::guest::Method<kReleaseSlot, void(uint32_t)> kRelease;
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)>
    kDeletingDestructor;

// Adds `delta` to the big-endian count word atomically; returns the new count.
uint32_t AddToCount(uint32_t object, uint32_t delta) {
  const uint32_t address = object + offsetof(RefCountedRecord, count);
  std::atomic_ref<uint32_t> word(
      *reinterpret_cast<uint32_t*>(vdk::mem::Host(vdk::guest::Base(), address)));
  // A relaxed read is enough, as it is only a first guess that the exchange below checks.
  uint32_t raw = word.load(std::memory_order_relaxed);
  uint32_t updated;
  do {
    // The count is big-endian, so a plain atomic add on a little-endian host would carry in the
    // wrong direction. Count 1 is read as 0x01000000, swapped to 1, raised to 2 and stored as
    // 0x02000000. A failed exchange reloads raw and the sum is made anew.
    updated = vdk::mem::ByteSwap(vdk::mem::ByteSwap(raw) + delta);
  } while (!word.compare_exchange_weak(raw, updated, std::memory_order_acq_rel,
                                       std::memory_order_relaxed));
  // This is the value this very call stored, not a later read, so when several threads release at
  // once only one of them sees 0.
  return vdk::mem::ByteSwap(updated);
}

}  // namespace

uint32_t RefCountedTable() {
  return kRefCountedClass.Table();
}

uint32_t RefCountedInit(uint32_t object) {
  vdk::guest::Enter<"RefCountedInit">();
  RefCountedRecord& record = At<RefCountedRecord>(object);
  record.table = RefCountedTable();
  // The creator starts out holding one reference and has to release it.
  record.count = 1;
  return object;
}

uint32_t RefCountedInitZero(uint32_t object) {
  vdk::guest::Enter<"RefCountedInitZero">();
  RefCountedRecord& record = At<RefCountedRecord>(object);
  record.table = RefCountedTable();
  // Here nobody holds a reference yet. An add has to come first, since a release at 0 would wrap
  // to 0xFFFFFFFF and delete nothing.
  record.count = 0;
  return object;
}

void RefCountedDestroy(uint32_t object) {
  vdk::guest::Enter<"RefCountedDestroy">();
  RefCountedRecord& record = At<RefCountedRecord>(object);
  record.table = RefCountedTable();
  // A plain store, not an atomic one: no other thread may still use the object at this point.
  record.count = 0;
}

uint32_t RefCountedDeletingDestructor(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"RefCountedDeletingDestructor">();
  RefCountedDestroy(object);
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
  // Adding 0xFFFFFFFF subtracts one: 2 becomes 1 and returns, 1 becomes 0 and goes on to the
  // deletion.
  if (AddToCount(object, 0xFFFFFFFFu) != 0) return;
  // The object's storage is released here, so nothing may touch it afterwards.
  kDeletingDestructor(object, kDeleteStorage);
}
VDK_GUEST_FUNCTION(kRefCountedReleaseEntry, RefCountedRelease);

uint32_t RefCountedAddRefCall(uint32_t object) {
  return kAddRef(object);
}

void RefCountedReleaseCall(uint32_t object) {
  // Unlike a direct RefCountedRelease, this runs whatever release the object's class has put in
  // its table.
  kRelease(object);
}

uint32_t GetSecondWord(uint32_t object) {
  // The count is only a snapshot; other threads may change it right after the read.
  return At<RefCountedRecord>(object).count;
}

}  // namespace tavo::online::foundation

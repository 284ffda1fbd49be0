// The release operations, the holders and bound callbacks.
#include "online/foundation/classes/release_and_holders.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/classes/class_tables.h"
#include "online/foundation/classes/classes_methods.h"
#include "online/foundation/classes/classes_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Ends the life of guest objects through their method slots and wraps that in small holders. A
// deleter holder pairs an object with the guest address of the close-and-delete function, while an
// owning holder deletes its object directly, without the close call. Counted objects go through
// their Release slot instead, so whether they are deleted is up to their count.
inline constexpr vdk::guest::Method<kDeletingDestructorSlot, uint32_t(uint32_t, uint32_t)> kDelete;
inline constexpr vdk::guest::Method<kCloseSlot, uint32_t(uint32_t)> kClose;

}  // namespace

void CloseAndDeleteObject(uint32_t /*owner*/, uint32_t pointer) {
  vdk::guest::Enter<"CloseAndDeleteObject">();
  const uint32_t object = At<vdk::be_u32>(pointer);
  // Closing comes first because the object no longer exists after the delete call. There is no
  // zero test here, so the word must hold an object.
  kClose(object);
  kDelete(object, kDeleteStorage);
}
VDK_GUEST_FUNCTION(kCloseAndDeleteObjectEntry, CloseAndDeleteObject);

void CloseIfActiveAndDelete(uint32_t owner, uint32_t pointer) {
  vdk::guest::Enter<"CloseIfActiveAndDelete">();
  const uint32_t object = At<vdk::be_u32>(pointer);
  if (object == 0) return;  // nothing to close or delete, whatever the owner's state
  // The owner's state decides only about the close call; deletion follows in either case.
  if (At<vdk::be_u32>(owner + kOwnerStateOffset) == kOwnerStateActive) kClose(object);
  kDelete(object, kDeleteStorage);
}

uint32_t CloseAndDeleteObjectAddress() {
  return kCloseAndDeleteObjectEntry.kAddress;
}

void DeleterHolderInit(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"DeleterHolderInit">();
  DeleterHolderRecord& record = At<DeleterHolderRecord>(holder);
  // The holder stores a guest code address, not a host function pointer, so that guest code can
  // call it.
  record.deleter = CloseAndDeleteObjectAddress();
  record.object = object;
}

uint32_t OwningHolderInit(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderInit">();
  SmallClassReset(holder, SmallClass::kOwningHolder);
  At<OwningHolderRecord>(holder).owned = 0;
  return holder;
}

void OwningHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"OwningHolderDestroy">();
  SmallClassReset(holder, SmallClass::kOwningHolder);
  const uint32_t owned = At<OwningHolderRecord>(holder).owned;
  // The owned word is not cleared, so this must run only once per holder.
  if (owned != 0) kDelete(owned, kDeleteStorage);
}

uint32_t InvokeBoundCallback(uint32_t callback, uint32_t object) {
  vdk::guest::Enter<"InvokeBoundCallback">();
  const BoundCallback& bound = At<BoundCallback>(callback);
  // The addition wraps at 32 bits, so an adjustment of -8, cast to 0xFFFFFFF8, turns object 0x1000
  // into 0xFF8.
  return vdk::guest::Call<uint32_t(uint32_t)>(bound.function,
                                              object + static_cast<uint32_t>(bound.adjustment));
}

void ReleaseFunctor(uint32_t /*functor*/, uint32_t object) {
  vdk::guest::Enter<"ReleaseFunctor">();
  RefCountedReleaseCall(object);
}

void ReleaseSelf(uint32_t object) {
  vdk::guest::Enter<"ReleaseSelf">();
  RefCountedReleaseCall(object);
}

}  // namespace tavo::online::foundation

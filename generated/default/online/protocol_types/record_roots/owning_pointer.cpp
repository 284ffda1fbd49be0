// The owning pointer and the id-name record holder.
#include "online/protocol_types/record_roots/owning_pointer.h"

#include <array>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/foundation/framework/class.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/record_roots/record_methods.h"
#include "online/strings/memory/allocation_wrappers.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;

// Each class has a single virtual operation, its deleting destructor. The two have separate
// entries, so each table leads to its own function although both do the same work.
constexpr std::array<uint32_t, 1> kOwningPointerSlots{kDeleteOwningPointerEntry.kAddress};
constexpr std::array<uint32_t, 1> kIdNameRecordHolderSlots{
    kDeleteIdNameRecordHolderEntry.kAddress};
constinit const foundation::FrameworkClass kOwningPointerClass{"OwningPointer",
                                                               kOwningPointerSlots};
constinit const foundation::FrameworkClass kIdNameRecordHolderClass{"IdNameRecordHolder",
                                                                    kIdNameRecordHolderSlots};

// Deletes through the object's own table, so an IdNameValue ends in DeleteIdNameValue and its name
// is destroyed too. Flags 1 also frees the block, so an owned object must be one that was
// allocated on its own.
void DeleteOwned(uint32_t object) {
  if (object != 0)
    vdk::guest::CallMethod<RecordDeleteSignature>(kOwningPointerDeleteSlot, object, 1u);
}

}  // namespace

uint32_t OwningPointerTable() {
  return kOwningPointerClass.Table();
}

uint32_t IdNameRecordHolderTable() {
  return kIdNameRecordHolderClass.Table();
}

// The old field value is not looked at, so this is for fresh memory; a holder that already owns an
// object changes it through OwningPointerTake.
uint32_t ConstructOwningPointer(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"ConstructOwningPointer">();
  auto& record = At<OwningPointerRecord>(holder);
  record.table = OwningPointerTable();
  record.pointer = object;
  return holder;
}

uint32_t ConstructIdNameRecordHolder(uint32_t holder, uint32_t object) {
  vdk::guest::Enter<"ConstructIdNameRecordHolder">();
  ConstructOwningPointer(holder, object);
  // Replaces the base class's table, which the call above has just written.
  At<OwningPointerRecord>(holder).table = IdNameRecordHolderTable();
  return holder;
}

void DestroyOwningPointer(uint32_t holder) {
  vdk::guest::Enter<"DestroyOwningPointer">();
  auto& record = At<OwningPointerRecord>(holder);
  record.table = OwningPointerTable();
  const uint32_t owned = record.pointer;
  // Cleared before the deletion, so code that reaches this holder meanwhile finds it empty, and
  // destroying it again deletes nothing.
  record.pointer = 0;
  DeleteOwned(owned);
}

uint32_t DeleteOwningPointer(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteOwningPointerEntry);
  DestroyOwningPointer(holder);
  return strings::DeletePlainObject(holder, flags);
}
VDK_GUEST_FUNCTION(kDeleteOwningPointerEntry, DeleteOwningPointer);

uint32_t DeleteIdNameRecordHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteIdNameRecordHolderEntry);
  DestroyOwningPointer(holder);
  return strings::DeletePlainObject(holder, flags);
}
VDK_GUEST_FUNCTION(kDeleteIdNameRecordHolderEntry, DeleteIdNameRecordHolder);

uint32_t OwningPointerTake(uint32_t holder, uint32_t other) {
  vdk::guest::Enter<"OwningPointerTake">();
  auto& source = At<OwningPointerRecord>(other);
  const uint32_t taken = source.pointer;
  // Cleared before this holder's field is read. When both are the same holder owning 0x2000,
  // `taken` is 0x2000, `previous` reads 0, the field gets 0x2000 back and nothing is deleted.
  source.pointer = 0;
  auto& record = At<OwningPointerRecord>(holder);
  const uint32_t previous = record.pointer;
  record.pointer = taken;
  // Two holders that named the same object must not lose it here, since this one now keeps it.
  // Otherwise the old object goes: with 0x2000 here and 0x3000 in the other, 0x2000 is deleted.
  if (previous != taken) DeleteOwned(previous);
  return holder;
}

// Ownership stays with the holder, so the caller must not delete the object or use it after the
// holder has let it go.
uint32_t OwnedObject(uint32_t holder) {
  return At<OwningPointerRecord>(holder).pointer;
}

}  // namespace tavo::online::protocol_types

/*
 * Takes shared objects apart: a destroy method gives back what the members hold, and its deleting
 * form then also disposes of the object's own memory when the flags ask for it. Pool objects go
 * back to the block pool of their size, plain ones through DeletePlainObject. Vector storage goes
 * through one helper that leaves the vector empty. Methods that call into a held object through
 * its class table mostly check first that the slot can be read. A locked list needs its objects
 * released before the list itself is destroyed, because the destroy method releases none of them.
 */
#include "online/shared_objects/classes/class_teardown.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/fixed_block_pools.h"
#include "online/collections/named_objects.h"
#include "online/collections/string_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/jobs/job_scheduler.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/shared_objects/collections/shared_objects_collection_records.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/container_accessors.h"

namespace tavo::online::shared_objects {

namespace {

using core_runtime::AllocationCategory;
using vdk::guest::At;

// The order is fixed by the callers: slot 0 deletes, slot 1 adds a reference, slot 2 releases one.
constexpr std::array<uint32_t, 3> kPooledRefHolderSlots{
    kPooledRefHolderDeleteEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress};
constinit const foundation::FrameworkClass kPooledRefHolderClass{"PooledRefHolder",
                                                                 kPooledRefHolderSlots};
constexpr std::array<uint32_t, 1> kVectorHolderSlots{kVectorHolderDeletingDestroyEntry.kAddress};
constinit const foundation::FrameworkClass kVectorHolderClass{"VectorHolder", kVectorHolderSlots};
// The list holder is a member object: its class has no operation of its own.
constexpr std::array<uint32_t, 1> kListHolderSlots{0};
constinit const foundation::FrameworkClass kListHolderClass{"ListHolder", kListHolderSlots};

// Frees the array only; whatever its elements point to must be dealt with before. Clearing the
// three words means a second call passes 0 to the release instead of the block already given back.
void FreeVectorStorage(uint32_t vector) {
  strings::Vector& items = At<strings::Vector>(vector);
  core_runtime::FrameworkRelease(items.first, AllocationCategory::kContainer);
  items.first = 0;
  items.last = 0;
  items.storage_end = 0;
}

}  // namespace

uint32_t PooledRefHolderTable() {
  return kPooledRefHolderClass.Table();
}

// The holder's own table is put back first, then the reference to the owner is dropped, then the
// base is destroyed. The block goes last because the steps before it still use the holder. The
// returned address is only a value once the block has been freed.
uint32_t PooledRefHolderDelete(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kPooledRefHolderDeleteEntry);
  At<vdk::be_u32>(holder) = PooledRefHolderTable();
  if (const uint32_t owner = At<vdk::be_u32>(holder + kPooledRefHolderOwnerOffset); owner != 0) {
    // An owner whose Release slot cannot be read is skipped, and the teardown of the holder still
    // goes on.
    if (strings::MethodSlotReadable(owner, 2)) foundation::RefCountedReleaseCall(owner);
  }
  foundation::RefCountedDestroy(holder);
  if ((flags & foundation::kDeleteStorage) != 0)
    collections::BlockPoolFree192(collections::Block192Pool(), holder);
  return holder;
}
VDK_GUEST_FUNCTION(kPooledRefHolderDeleteEntry, PooledRefHolderDelete);

// Gives back the memory alone; a datagram record in such a block needs DatagramRecordDestroy
// first, as the deleting form below does.
void FreeBlock240(uint32_t block) {
  vdk::guest::Enter<"FreeBlock240">();
  collections::BlockPoolFree240(collections::NetEndpointPool(), block);
}

uint32_t DatagramRecordDeletingDestroy(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(kDatagramRecordDeletingDestroyEntry);
  DatagramRecordDestroy(record);
  if ((flags & foundation::kDeleteStorage) != 0)
    collections::BlockPoolFree240(collections::NetEndpointPool(), record);
  return record;
}
VDK_GUEST_FUNCTION(kDatagramRecordDeletingDestroyEntry, DatagramRecordDeletingDestroy);

// Deletes the pointed-to objects through slot 0 of their class tables with flags 1, so they
// dispose of their own memory, and only then frees the array that held the pointers.
void OwningPointerVectorDestroy(uint32_t vector) {
  vdk::guest::Enter<"OwningPointerVectorDestroy">();
  const strings::Vector& items = At<strings::Vector>(vector);
  // The count is read again after each deletion: a destructor may change the vector.
  for (uint32_t index = 0; index < strings::VectorElementCount(items.first, items.last, 4);
       ++index) {
    // The place is worked out afresh on each pass: with the array at 0x1000, index 2 lies at
    // 0x1008. An unreadable place ends the walk, but the storage is still freed below.
    const uint32_t place = items.first + 4 * index;
    if (!vdk::guest::Holds<vdk::be_u32>(place)) break;
    const uint32_t element = At<vdk::be_u32>(place);
    if (element == 0) continue;
    if (strings::MethodSlotReadable(element, 0))
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, element, 1u);
    // The word is cleared even when the deletion was skipped for an unreadable slot, so the vector
    // no longer names that element.
    At<vdk::be_u32>(place) = 0;
  }
  FreeVectorStorage(vector);
}

uint32_t OwningPointerVectorDelete(uint32_t vector, uint32_t flags) {
  vdk::guest::Enter<"OwningPointerVectorDelete">();
  OwningPointerVectorDestroy(vector);
  return strings::DeletePlainObject(vector, flags);
}

uint32_t VectorHolderTable() {
  return kVectorHolderClass.Table();
}

// Starts with an all-zero vector and no storage, the same state FreeVectorStorage leaves, so a
// holder that was never filled can go straight to VectorHolderDestroy.
uint32_t VectorHolderInit(uint32_t holder) {
  vdk::guest::Enter<"VectorHolderInit">();
  At<VectorHolderRecord>(holder).table = VectorHolderTable();
  At<VectorHolderRecord>(holder).items = strings::Vector{};
  return holder;
}

// The table word ends as this class's own, whatever class it named before; the holder's memory
// stays with the caller.
void VectorHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"VectorHolderDestroy">();
  FreeVectorStorage(holder + offsetof(VectorHolderRecord, items));
  At<VectorHolderRecord>(holder).table = VectorHolderTable();
}

uint32_t VectorHolderDeletingDestroy(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kVectorHolderDeletingDestroyEntry);
  VectorHolderDestroy(holder);
  return strings::DeletePlainObject(holder, flags);
}
VDK_GUEST_FUNCTION(kVectorHolderDeletingDestroyEntry, VectorHolderDeletingDestroy);

// Bytes own nothing, so unlike the pointer vector there is no walk over the elements before the
// storage goes.
uint32_t ByteVectorDelete(uint32_t vector, uint32_t flags) {
  vdk::guest::Enter<"ByteVectorDelete">();
  FreeVectorStorage(vector);
  return strings::DeletePlainObject(vector, flags);
}

uint32_t ListHolderTable() {
  return kListHolderClass.Table();
}

void ListHolderDestroy(uint32_t holder) {
  vdk::guest::Enter<"ListHolderDestroy">();
  At<ListHolderRecord>(holder).table = ListHolderTable();
  collections::ContainerListDestroy(holder + offsetof(ListHolderRecord, list));
}

// Touches the array member alone; the other fields and the record's memory are left to the caller.
void KeyedBytesRecordDestroy(uint32_t record) {
  vdk::guest::Enter<"KeyedBytesRecordDestroy">();
  core_runtime::ByteArrayDestroy(record + offsetof(KeyedBytesRecord, array));
}

// The members go first and the table word is replaced last, with the table the caller passes, so
// the record is left as an object of its base class.
void NamedListRecordDestroy(uint32_t record, uint32_t base_table) {
  vdk::guest::Enter<"NamedListRecordDestroy">();
  ListHolderDestroy(record + kNamedListRecordHolderOffset);
  collections::NamedObjectDestroy(record + kNamedListRecordObjectOffset);
  At<vdk::be_u32>(record) = base_table;
}

// The lock's memory goes before the lists, so they are emptied unguarded: no other thread may
// still use the record. The word is cleared so that it no longer names the freed block.
void LockedContainerPairDestroy(uint32_t record) {
  vdk::guest::Enter<"LockedContainerPairDestroy">();
  LockedContainerPairRecord& pair = At<LockedContainerPairRecord>(record);
  core_runtime::FrameworkRelease(pair.lock_block, AllocationCategory::kCriticalSection);
  pair.lock_block = 0;
  collections::ContainerListDestroy(record + offsetof(LockedContainerPairRecord, second));
  collections::ContainerListDestroy(record + offsetof(LockedContainerPairRecord, first));
}

// Unlinks one object at a time before releasing it, so code run by the release no longer finds
// that object in the list. Null entries are just unlinked.
void LockedObjectListReleaseAll(uint32_t list) {
  vdk::guest::Enter<"LockedObjectListReleaseAll">();
  const uint32_t lock = list + offsetof(LockedObjectListRecord, lock);
  const uint32_t items = list + offsetof(LockedObjectListRecord, items);
  // This lock is held through the whole loop, the release calls included, and is taken again
  // inside it, so it must be one that its own thread can enter twice.
  core_runtime::FrameworkScopedLock outer(lock);
  for (;;) {
    uint32_t object = 0;
    {
      core_runtime::FrameworkScopedLock inner(lock);
      const uint32_t first = ListFirstNode(items);
      if (first == 0) return;
      object = ListNodeWord(first);
      // An erase that leaves the size unchanged would offer the same node on each pass; returning
      // here avoids an endless loop, and the object still listed is not released.
      const uint32_t before = At<strings::LinkedList>(items).size;
      collections::ContainerListErase(items, first);
      if (At<strings::LinkedList>(items).size == before) return;  // refused: a damaged list
    }
    if (object != 0 && strings::MethodSlotReadable(object, 2))
      foundation::RefCountedReleaseCall(object);
  }
}

// Drops the nodes without releasing the objects they name, so LockedObjectListReleaseAll has to
// run earlier, while the lock still exists. The lock goes last.
void LockedObjectListDestroy(uint32_t list) {
  vdk::guest::Enter<"LockedObjectListDestroy">();
  collections::ContainerListDestroy(list + offsetof(LockedObjectListRecord, items));
  core_runtime::CriticalSectionRelease(list + offsetof(LockedObjectListRecord, lock));
}

// Ends the held operation and gives up the holder's reference to it. With the word cleared at the
// end, a later call finds 0 and does nothing.
void AbortHeldOperation(uint32_t holder) {
  vdk::guest::Enter<"AbortHeldOperation">();
  OperationHolderRecord& record = At<OperationHolderRecord>(holder);
  const uint32_t operation = record.operation;
  if (operation == 0) return;
  // The operation is finished directly only when CancelJob returns false. Both calls come before
  // the release, which may drop the last reference.
  if (!CancelJob(record.core, operation)) core_runtime::AsyncOperationFinish(operation);
  foundation::RefCountedReleaseCall(operation);
  record.operation = 0;
}

// The answer is true even when no operation was held.
bool HeldOperationCancel(uint32_t holder) {
  vdk::guest::Enter<"HeldOperationCancel">();
  AbortHeldOperation(holder);
  return true;
}

}  // namespace tavo::online::shared_objects

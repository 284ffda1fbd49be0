// The owning object list's clearing and teardown, and the state holder's deletion.
#include "online/connections/framework_objects/owning_object_list.h"

#include <array>
#include <cstddef>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/connections/framework_objects/connections_list_records.h"
#include "online/connections/framework_objects/connections_small_methods.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 1> kListSlots{kDeleteOwningObjectListEntry.kAddress};
constexpr std::array<uint32_t, 1> kHolderSlots{kDeleteStateHolderEntry.kAddress};
// DestroyOwningObjectList leaves this class behind. Its slot 0 still answers, so a torn-down list
// whose storage was kept can have that storage freed by a later call through the slot.
constexpr std::array<uint32_t, 1> kBaseSlots{kDeletePlainBaseEntry.kAddress};
constinit const foundation::FrameworkClass kListClass{"OwningObjectList", kListSlots};
constinit const foundation::FrameworkClass kHolderClass{"StateHolder", kHolderSlots};
constinit const foundation::FrameworkClass kBaseClass{"PlainObject", kBaseSlots};

// The elements in list order, read before any is deleted; the walk stops at the count, at a node
// outside guest memory and at a node whose prev link does not name the node before it.
std::vector<uint32_t> ElementsOf(uint32_t list) {
  // The addresses are copied out because an element's destructor runs arbitrary guest code; the
  // walk then never follows a link while such code runs.
  std::vector<uint32_t> elements;
  const strings::LinkedList& record = At<OwningObjectList>(list).elements;
  const uint32_t head = record.head;
  // A head outside guest memory gives an empty result, so no element is deleted on the word of a
  // broken record.
  if (!vdk::guest::Holds<strings::ListNode>(head)) return elements;
  const uint32_t count = record.size;
  uint32_t previous = head;
  uint32_t node = At<strings::ListNode>(head).next;
  // The list is circular, so reaching the head again is the normal end. With count 2 and nodes A
  // and B the walk takes A, then B, and stops; if B's prev does not name A, only A is returned.
  while (node != head && elements.size() < count) {
    // The bounds test covers the links and the one-word element, and it has to come first: the
    // prev link is read only once the node is known to lie in guest memory.
    if (!vdk::guest::HoldsBytes(node, strings::kListElement + 4) ||
        At<strings::ListNode>(node).prev != previous)
      break;
    elements.push_back(At<vdk::be_u32>(node + strings::kListElement));
    previous = node;
    node = At<strings::ListNode>(node).next;
  }
  return elements;
}

}  // namespace

uint32_t OwningObjectListTable() {
  return kListClass.Table();
}

uint32_t StateHolderTable() {
  return kHolderClass.Table();
}

bool ConstructOwningObjectList(uint32_t list, bool owns_elements) {
  vdk::guest::Enter<"ConstructOwningObjectList">();
  OwningObjectList& record = At<OwningObjectList>(list);
  record.table = OwningObjectListTable();
  core_runtime::CriticalSectionHolderInit(list + offsetof(OwningObjectList, lock));
  // Both words are cleared before the list is made, so that the head tests in clearing and
  // destruction have a defined value to read.
  record.elements.head = 0;
  record.elements.size = 0;
  const bool listed = collections::ContainerListInit(list + offsetof(OwningObjectList, elements));
  // Stored even when the list or the lock was refused, because DestroyOwningObjectList reads this
  // byte in either case.
  record.owns_elements = owns_elements ? 1 : 0;
  return listed && record.lock != 0;
}

// The parameter decides, not the record's own byte: a caller can pass false to drop the nodes and
// leave the objects alive, even for a list that owns them.
void ClearOwningObjectList(uint32_t list, bool owns) {
  vdk::guest::Enter<"ClearOwningObjectList">();
  const MasterLockScope master;
  const uint32_t lock = list + offsetof(OwningObjectList, lock);
  // A list whose lock was refused has 0 in its lock word; 0 is then passed in place of the address
  // of a holder with no lock in it.
  const core_runtime::FrameworkScopedLock own(At<vdk::be_u32>(lock) != 0 ? lock : 0);
  if (owns) {
    for (const uint32_t element : ElementsOf(list)) {
      // An element of 0 has nothing to delete, but its node is still erased with the others below.
      if (element != 0)
        vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(
            foundation::kDeletingDestructorSlot, element, foundation::kDeleteStorage);
    }
  }
  // Head 0 means the list was never made, so there are no nodes to erase. The elements go first;
  // after this the list no longer knows their addresses.
  if (At<OwningObjectList>(list).elements.head != 0)
    collections::ContainerListClear(list + offsetof(OwningObjectList, elements));
}

void DestroyOwningObjectList(uint32_t list) {
  vdk::guest::Enter<"DestroyOwningObjectList">();
  OwningObjectList& record = At<OwningObjectList>(list);
  record.table = OwningObjectListTable();
  // The clear takes the list's own lock and needs the head node, so both are released only after
  // it has returned and left the lock.
  ClearOwningObjectList(list, record.owns_elements != 0);
  if (record.elements.head != 0)
    collections::ContainerListDestroy(list + offsetof(OwningObjectList, elements));
  core_runtime::CriticalSectionRelease(list + offsetof(OwningObjectList, lock));
  record.table = kBaseClass.Table();
}

uint32_t DeleteOwningObjectList(uint32_t list, uint32_t flags) {
  vdk::guest::Enter(kDeleteOwningObjectListEntry);
  DestroyOwningObjectList(list);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(list);
  return list;
}
VDK_GUEST_FUNCTION(kDeleteOwningObjectListEntry, DeleteOwningObjectList);

uint32_t DeleteStateHolder(uint32_t holder, uint32_t flags) {
  vdk::guest::Enter(kDeleteStateHolderEntry);
  StateHolder& record = At<StateHolder>(holder);
  // The holder's word is cleared before the state's destructor runs, so code reached from that
  // destructor finds 0 in the holder and not an object that is half destroyed.
  if (const uint32_t state = record.state; state != 0) {
    record.state = 0;
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(foundation::kDeletingDestructorSlot, state,
                                                         foundation::kDeleteStorage);
  }
  // The base part is torn down after the state, the reverse of building a derived object, and
  // before the storage that holds its words can be freed.
  foundation::RefCountedDestroy(holder);
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(holder);
  return holder;
}
VDK_GUEST_FUNCTION(kDeleteStateHolderEntry, DeleteStateHolder);

namespace {

// The plain base's slot 0: nothing to destroy; the storage on bit 0.
uint32_t DeletePlainBase(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kDeletePlainBaseEntry);
  // There are no members to release, so with bit 0 clear this call changes nothing.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}
VDK_GUEST_FUNCTION(kDeletePlainBaseEntry, DeletePlainBase);

}  // namespace

}  // namespace tavo::online::connections

// Small routines of the service's records.
#include "online/remote_calls/service_objects/small_service_routines.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// Tells whether an element lies above the searched key, while ElementBefore tells whether it lies
// below; the element for which both are false is the match. For key 5, element 3 answers true to
// ElementBefore, 7 answers true to KeyBefore, and 5 to neither. Both must order keys the same way,
// or searches and insertions would disagree.
auto KeyBefore(uint32_t key) {
  return [key](uint32_t element) { return key < At<U32MapElement>(element).key; };
}
auto ElementBefore(uint32_t key) {
  return [key](uint32_t element) { return At<U32MapElement>(element).key < key; };
}

}  // namespace

bool SetMapEntry(uint32_t map, uint32_t key, uint32_t value) {
  vdk::guest::StackLocal<U32MapElement> element;
  element->key = key;
  element->value = value;
  // The insertion takes KeyBefore first and ElementBefore second, the reverse of the order
  // TreeFind takes in FindMapEntry. Both lambdas have the same shape, so a swap would compile and
  // misplace entries.
  const collections::TreeInsertResult result = collections::ContainerTreeInsertUnique(
      map, element.address(), sizeof(U32MapElement), KeyBefore(key), ElementBefore(key));
  // Node 0 is tested before anything else, since there is then no element to store into.
  if (result.node == 0) return false;
  // An entry of the key was there: its value is replaced.
  if (!result.inserted) At<U32MapElement>(strings::TreeElement(result.node)).value = value;
  return true;
}

bool FindMapEntry(uint32_t map, uint32_t key, uint32_t* value) {
  const uint32_t node = strings::TreeFind(map, ElementBefore(key), KeyBefore(key));
  // A failed search yields the tree's end node, not 0. It carries no entry, so it must be ruled
  // out before the element is read.
  if (node == strings::TreeEnd(map)) return false;
  *value = At<U32MapElement>(strings::TreeElement(node)).value;
  return true;
}

// Entries are plain words here: when the values name counted objects, their references are not
// given back by this.
void DestroyU32Map(uint32_t map) { collections::ContainerTreeDestroy(map); }

// The tree is ordered by key, so finding a value takes a walk over the nodes instead of a keyed
// search.
bool EraseMapEntryOfValue(uint32_t map, uint32_t value) {
  // The walk ends at a node met before, so a damaged map (a cycle, a forged count) cannot hold it.
  const uint32_t node = strings::FindInTree(map, [value](uint32_t visited) {
    return At<U32MapElement>(strings::TreeElement(visited)).value == value;
  });
  // Unlike TreeFind, this walk reports no match as node 0.
  if (node == 0) return false;
  // Erased only when the tree took it out (a refused unlink leaves the count as it was).
  const uint32_t before = At<strings::OrderedTree>(map).size;
  collections::ContainerTreeErase(map, node);
  // A size that went from 3 to 2 gives true; one still at 3 gives false. ReleaseTrackedObject
  // relies on this answer before it gives back the map's reference.
  return At<strings::OrderedTree>(map).size < before;
}

void ReleaseTrackedObject(uint32_t owner, uint32_t object) {
  vdk::guest::Enter<"ReleaseTrackedObject">();
  if (owner == 0 || object == 0) return;
  // The count is read before the release: a release that ends the object leaves nothing to read.
  const uint32_t count = foundation::GetSecondWord(object);
  vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, object);
  // A count of 2 beforehand means one reference remains now. With 3 another holder is still there,
  // and with 1 the release above was the last, so the object must not be touched again.
  if (count != 2) return;
  // Only the owner's reference is left: the entry goes, then that reference.
  if (EraseMapEntryOfValue(owner, object))
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, object);
}

bool StartCallWithAddress(uint32_t target, uint32_t call, uint32_t address, uint32_t a,
                          uint32_t timeout_ms, uint32_t b) {
  vdk::guest::Enter<"StartCallWithAddress">();
  if (call == 0 || address == 0) return false;
  vdk::guest::StackLocal<strings::LinkedList> list;
  if (!connection_manager::ConstructAddressList(list.address())) return false;
  bool started = false;
  // A failed append leaves started false and still reaches the destruction below, because the list
  // has been constructed by then.
  if (connection_manager::AppendAddressCopy(list.address(), address)) {
    // The timeout is passed on as a signed word, so 0xFFFFFFFF arrives as -1.
    started = connection_manager::StartEndpointListJob(target, call, 0, 0, list.address(), a,
                                                       static_cast<int32_t>(timeout_ms), b);
  }
  connection_manager::DestroyAddressList(list.address());
  return started;
}

uint32_t ConstructListPairWithLock(uint32_t record) {
  collections::ContainerListInit(record + offsetof(ListPairWithLockRecord, first));
  collections::ContainerListInit(record + offsetof(ListPairWithLockRecord, second));
  core_runtime::CriticalSectionObjectInit(record + offsetof(ListPairWithLockRecord, lock), 0);
  return record;
}

// Only the members are torn down; the record's own storage stays with the caller.
void DestroyListPairWithLock(uint32_t record) {
  collections::ContainerListDestroy(record + offsetof(ListPairWithLockRecord, first));
  collections::ContainerListDestroy(record + offsetof(ListPairWithLockRecord, second));
  core_runtime::CriticalSectionRelease(record + offsetof(ListPairWithLockRecord, lock));
}

uint32_t ConstructMapWithValue(uint32_t object, uint32_t value) {
  collections::ContainerTreeInit(object + offsetof(MapWithValueRecord, map));
  At<MapWithValueRecord>(object).value = value;
  return object;
}

}  // namespace tavo::online::remote_calls

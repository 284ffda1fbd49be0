/*
 * Builds, copies, edits and tears down linked lists whose nodes hold endpoint address records the
 * list owns. Copies are made through InsertAddressCopy and walks run through FindInAddressList,
 * where a visit answering true ends the walk. The head node doubles as the end position: inserting
 * before it appends, and as a range end it means the whole rest of the list. Code here creates and
 * frees the lock of a LockedAddressList but does not enter it.
 */
#include "online/connection_manager/address_lists/address_lists.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/shared_objects/network/address_texts.h"

namespace tavo::online::connection_manager {
namespace {

using shared_objects::EndpointAddressRecord;
using strings::kListElement;
using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

uint32_t HeadOf(uint32_t list) {
  return At<LinkedList>(list).head;
}

}  // namespace

bool ConstructAddressList(uint32_t list) {
  vdk::guest::Enter<"ConstructAddressList">();
  return collections::ContainerListInit(list);
}

void CopyConstructAddressList(uint32_t list, uint32_t source) {
  vdk::guest::Enter<"CopyConstructAddressList">();
  // Without a head node there is no position to insert before, so the copy stops with an empty
  // list.
  if (!collections::ContainerListInit(list)) return;
  InsertAddressRange(list, HeadOf(list), source, 0, HeadOf(source));
}

uint32_t InsertAddressCopy(uint32_t list, uint32_t position, uint32_t address) {
  vdk::guest::Enter<"InsertAddressCopy">();
  // The node starts zeroed; the copy is built in it.
  vdk::guest::StackLocal<EndpointAddressRecord> blank;
  const uint32_t node = collections::ContainerListInsert(list, position, blank.address(),
                                                         sizeof(EndpointAddressRecord));
  // The element lies kListElement past the node's start; a node of 0 must be tested first, or the
  // copy would be built at the bare offset.
  if (node != 0) ConstructEndpointAddressCopy(node + kListElement, address);
  return node;
}

bool AppendAddressCopy(uint32_t list, uint32_t address) {
  return InsertAddressCopy(list, HeadOf(list), address) != 0;
}

void InsertAddressRange(uint32_t list, uint32_t position, uint32_t source, uint32_t first,
                        uint32_t end) {
  vdk::guest::Enter<"InsertAddressRange">();
  // first 0 stands for the source's first node. The range is gathered before anything is
  // inserted, so a list inserting its own range walks only the nodes it had.
  const uint32_t head = HeadOf(source);
  if (head == 0) return;
  bool started = first == 0;
  uint32_t copied = 0;
  // Read before the first insert, because the inserts raise the size when `list` and `source` are
  // the same list.
  const uint32_t count = At<LinkedList>(source).size;
  FindInAddressList(source, [&](uint32_t address) {
    // The walk hands out element addresses while `first` and `end` are node addresses, so the
    // offset is taken off before comparing.
    const uint32_t node = address - kListElement;
    // Tested before `first`, so an `end` met earlier copies nothing. With nodes A, B, C, first B
    // and end C: A is skipped, B is copied, C stops the walk.
    if (node == end) return true;
    if (!started && node != first) return false;
    started = true;
    if (copied == count) return true;
    // A failed insert ends the walk; the copies already made stay in the list.
    if (InsertAddressCopy(list, position, address) == 0) return true;
    ++copied;
    return false;
  });
}

void AssignAddressRange(uint32_t list, uint32_t source, uint32_t first, uint32_t end) {
  vdk::guest::Enter<"AssignAddressRange">();
  // The copies go to a new list first, which then takes the old one's place.
  vdk::guest::StackLocal<LinkedList> fresh;
  // On failure the list keeps its old addresses, since nothing of it has been touched yet.
  if (!collections::ContainerListInit(fresh.address())) return;
  InsertAddressRange(fresh.address(), fresh->head, source, first, end);
  DestroyAddressList(list);
  // Only the head and size words move. The nodes stay where they are and now belong to `list`, so
  // `fresh` must not be destroyed as well.
  At<LinkedList>(list).head = uint32_t{fresh->head};
  At<LinkedList>(list).size = uint32_t{fresh->size};
}

void AssignAddressList(uint32_t list, uint32_t source) {
  vdk::guest::Enter<"AssignAddressList">();
  if (list == source) return;
  AssignAddressRange(list, source, 0, HeadOf(source));
}

void ClearAddressList(uint32_t list) {
  vdk::guest::Enter<"ClearAddressList">();
  FindInAddressList(list, [](uint32_t address) {
    DestroyEndpointAddress(address);
    return false;
  });
  // The nodes go back only after the walk, which needs their links to reach the next address.
  collections::ContainerListClear(list);
}

void DestroyAddressList(uint32_t list) {
  vdk::guest::Enter<"DestroyAddressList">();
  ClearAddressList(list);
  collections::ContainerListDestroy(list);
}

uint32_t AddressListCount(uint32_t list) {
  return At<LinkedList>(list).size;
}

bool EraseEqualAddress(uint32_t list, uint32_t address) {
  vdk::guest::Enter<"EraseEqualAddress">();
  const uint32_t listed = FindInAddressList(list, [address](uint32_t entry) {
    return shared_objects::EndpointAddressEquals(entry, address) != 0;
  });
  if (listed == 0) return false;
  DestroyEndpointAddress(listed);
  // The node is found from the element address, and its address record is already destroyed by
  // now, so `address` must not be read again if it was that entry.
  collections::ContainerListErase(list, listed - kListElement);
  return true;
}

void ConstructLockedAddressList(uint32_t locked) {
  vdk::guest::Enter<"ConstructLockedAddressList">();
  core_runtime::CriticalSectionHolderInit(locked + offsetof(LockedAddressList, lock));
  collections::ContainerListInit(locked + offsetof(LockedAddressList, addresses));
}

void DestroyLockedAddressList(uint32_t locked) {
  vdk::guest::Enter<"DestroyLockedAddressList">();
  DestroyAddressList(locked + offsetof(LockedAddressList, addresses));
  core_runtime::CriticalSectionRelease(locked + offsetof(LockedAddressList, lock));
}

}  // namespace tavo::online::connection_manager

// Member lists and keyed tables of shared objects.
#include "online/shared_objects/collections/member_tables.h"

#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/objects_records.h"
#include "online/strings/containers/address_maps.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/strings_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {
namespace {

using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

constexpr uint32_t kReleaseSlot = 2;
constexpr uint32_t kCopiedAddressBytes = 32;

uint32_t NodeWord(uint32_t node) {
  return At<vdk::be_u32>(node + strings::kListElement);
}

// The first node of the list holding `value`, or 0.
uint32_t FindWord(uint32_t list, uint32_t value) {
  // Value 0 is compared like any other, so it finds an entry that holds a null word; the result 0
  // always means no node.
  return strings::FindNodeInList(list, [value](uint32_t node) { return NodeWord(node) == value; });
}

// A null entry has no object to call through, so it is passed over.
void Release(uint32_t member) {
  if (member != 0) vdk::guest::CallMethod<void(uint32_t)>(kReleaseSlot, member);
}

}  // namespace

bool NamedObjectGroupRemove(uint32_t group, uint32_t member) {
  vdk::guest::Enter<"NamedObjectGroupRemove">();
  const uint32_t list = group + kNamedObjectGroupMembers;
  const uint32_t node = FindWord(list, member);
  if (node == 0) return false;
  // The count before the erase is the only evidence that the node went: 3 then 2 means it was
  // unlinked, 3 then 3 means the list still holds the entry and its reference must not be
  // released.
  const uint32_t size = At<LinkedList>(list).size;
  collections::ContainerListErase(list, node);
  if (At<LinkedList>(list).size == size) return false;  // a damaged list kept the node
  // Released only after the unlink, so the list no longer names the object if this was its last
  // reference.
  Release(member);
  return true;
}

bool NamedObjectGroupReleaseAll(uint32_t group) {
  vdk::guest::Enter<"NamedObjectGroupReleaseAll">();
  const uint32_t list = group + kNamedObjectGroupMembers;
  while (At<LinkedList>(list).size != 0) {
    const uint32_t head = At<LinkedList>(list).head;
    if (head == 0 || !vdk::guest::Holds<ListNode>(head)) break;
    // The head node carries no member; its next link is the first one, and a link back to the head
    // means no node is left whatever the count says.
    const uint32_t front = At<ListNode>(head).next;
    if (front == head || !vdk::guest::HoldsBytes(front, strings::kListElement + 4)) break;
    // Read before the erase, which frees the node the word lies in.
    const uint32_t member = NodeWord(front);
    const uint32_t size = At<LinkedList>(list).size;
    collections::ContainerListErase(list, front);
    if (At<LinkedList>(list).size == size) break;  // a damaged list: nothing more is taken
    Release(member);
  }
  // Also reached when a broken link ended the loop early, so the result does not show that the
  // list is empty.
  return true;
}

bool ListRemoveValue(uint32_t holder, uint32_t value) {
  vdk::guest::Enter<"ListRemoveValue">();
  const uint32_t list = holder + kWordListHolderList;
  const uint32_t node = FindWord(list, value);
  if (node == 0) return false;
  const uint32_t size = At<LinkedList>(list).size;
  collections::ContainerListErase(list, node);
  return At<LinkedList>(list).size != size;
}

void ClearLockedTable(uint32_t owner) {
  vdk::guest::Enter<"ClearLockedTable">();
  // Held until the function returns, so the whole clear runs under it.
  const core_runtime::FrameworkScopedLock held(owner + kLockedTableLock);
  collections::ContainerTreeClear(owner + kLockedTableMap);
}

void RemoveByWordKey(uint32_t owner, uint32_t key) {
  vdk::guest::Enter<"RemoveByWordKey">();
  // A match is the element for which neither test holds: with key 5, element 5 is neither below
  // nor above it. Both sides compare as unsigned words, and the order must be the one the map was
  // built with.
  const uint32_t node = strings::TreeFind(
      owner, [key](uint32_t element) { return At<vdk::be_u32>(element) < key; },
      [key](uint32_t element) { return key < At<vdk::be_u32>(element); });
  // The end node stands for "not found" and is no entry, so it must never reach the erase.
  if (node != strings::TreeEnd(owner)) collections::ContainerTreeErase(owner, node);
}

void RemoveByAddressKey(uint32_t owner, uint32_t address, uint8_t kind) {
  vdk::guest::Enter<"RemoveByAddressKey">();
  // The search takes a guest address, so the key is built in guest stack memory.
  vdk::guest::StackLocal<strings::AddressKindEntry> key;
  if (!vdk::guest::HoldsBytes(address, kCopiedAddressBytes)) return;
  std::memcpy(vdk::guest::HostOf(key.address()), vdk::guest::HostOf(address), kCopiedAddressBytes);
  // Set after the copy, so the argument decides the kind whatever bytes were copied.
  key->kind = kind;
  const uint32_t node = strings::AddressKindMapFind(owner, key.address());
  if (node != strings::TreeEnd(owner)) collections::ContainerTreeErase(owner, node);
}

}  // namespace tavo::online::shared_objects

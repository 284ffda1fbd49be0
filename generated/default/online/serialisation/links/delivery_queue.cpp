// The time-ordered delivery queue: sorted insertion, the due test and the front's copy.
#include "online/serialisation/links/delivery_queue.h"

#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/links/serialisation_links_records.h"

namespace tavo::online::serialisation {
namespace {

using strings::LinkedList;
using strings::ListNode;
using vdk::guest::At;

uint32_t EntryOf(uint32_t node) {
  return node + strings::kListElement;
}

// The object and the address of `item` into the addressed object at `target`, a reference taken.
void CopyAddressed(uint32_t target, uint32_t item) {
  const uint32_t object = At<AddressedObject>(item).buffer;
  At<AddressedObject>(target).buffer = object;
  foundation::CopyAddressBlock(target + offsetof(AddressedObject, address),
                               item + offsetof(AddressedObject, address));
  if (object != 0) foundation::RefCountedAddRefCall(object);
}

// An entry node whose links and entry lie in guest memory.
bool HoldsEntryNode(uint32_t node) {
  return vdk::guest::HoldsBytes(node, strings::kListElement + sizeof(TimedEntryRecord));
}

// `node`'s predecessor lies in guest memory and links back to it.
bool LinkedFromBefore(uint32_t node) {
  const uint32_t before = At<ListNode>(node).prev;
  return vdk::guest::Holds<ListNode>(before) && At<ListNode>(before).next == node;
}

// The first node of a list that has one, else 0. A first node whose links do not lead back to
// the head and on to a node in guest memory is not given out (the list's own erasure would
// follow them).
uint32_t FrontNode(uint32_t queue) {
  const LinkedList& list = At<LinkedList>(queue);
  if (list.size == 0 || !vdk::guest::Holds<ListNode>(list.head)) return 0;
  const uint32_t node = At<ListNode>(list.head).next;
  if (node == list.head || !HoldsEntryNode(node) || At<ListNode>(node).prev != list.head ||
      !vdk::guest::Holds<ListNode>(At<ListNode>(node).next))
    return 0;
  return node;
}

}  // namespace

uint32_t TimedEntryInit(uint32_t entry, uint32_t item, uint64_t due) {
  vdk::guest::Enter<"TimedEntryInit">();
  CopyAddressed(entry, item);
  At<TimedEntryRecord>(entry).due = due;
  return entry;
}

void TimedEntryCopy(uint32_t target, uint32_t source) {
  vdk::guest::Enter<"TimedEntryCopy">();
  TimedEntryInit(target, source, At<TimedEntryRecord>(source).due);
}

void TimedEntryDestroy(uint32_t entry) {
  vdk::guest::Enter<"TimedEntryDestroy">();
  const uint32_t object = At<AddressedObject>(entry).buffer;
  At<AddressedObject>(entry).buffer = 0;
  if (object != 0) foundation::RefCountedReleaseCall(object);
}

bool TimedEntryIsDue(uint32_t entry, uint64_t now) {
  vdk::guest::Enter<"TimedEntryIsDue">();
  return now >= At<TimedEntryRecord>(entry).due;
}

uint64_t TimedEntryDueTime(uint32_t entry) {
  vdk::guest::Enter<"TimedEntryDueTime">();
  return At<TimedEntryRecord>(entry).due;
}

void DeliveryQueueInsert(uint32_t queue, uint32_t item, uint64_t due) {
  vdk::guest::Enter<"DeliveryQueueInsert">();
  const LinkedList& list = At<LinkedList>(queue);
  const uint32_t head = list.head;
  if (!vdk::guest::Holds<ListNode>(head)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "delivery queue {:#x} has no head: entry dropped",
                 queue);
    return;
  }
  // Back from the end past every entry due strictly later, at most the list's count of them,
  // and only along links that lead back (so a damaged list's cycle ends the walk).
  uint32_t position = head;
  for (uint32_t steps = 0; steps < list.size; ++steps) {
    const uint32_t before = At<ListNode>(position).prev;
    if (before == head || !HoldsEntryNode(before) || At<ListNode>(before).next != position ||
        At<TimedEntryRecord>(EntryOf(before)).due <= due)
      break;
    position = before;
  }
  if (!LinkedFromBefore(position)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "delivery queue {:#x} has damaged links: entry dropped",
                 queue);
    return;
  }
  vdk::guest::StackLocal<TimedEntryRecord> entry;
  TimedEntryInit(entry.address(), item, due);
  // The node's copy keeps the entry's reference: the temporary is not destroyed after a copy.
  if (collections::ContainerListInsert(queue, position, entry.address(),
                                       sizeof(TimedEntryRecord)) == 0) {
    VDK_LOG_WARN(foundation::OnlineLog(), "delivery queue {:#x} refused an entry", queue);
    TimedEntryDestroy(entry.address());
  }
}

bool DeliveryQueueFrontDue(uint32_t queue, uint64_t now) {
  vdk::guest::Enter<"DeliveryQueueFrontDue">();
  const uint32_t node = FrontNode(queue);
  return node != 0 && now >= At<TimedEntryRecord>(EntryOf(node)).due;
}

void DeliveryQueuePeekFront(uint32_t result, uint32_t queue) {
  vdk::guest::Enter<"DeliveryQueuePeekFront">();
  const uint32_t node = FrontNode(queue);
  if (node == 0) {
    At<AddressedObject>(result).buffer = 0;
    std::memset(&At<uint8_t>(result + offsetof(AddressedObject, address)), 0,
                sizeof(foundation::SocketAddressBlock));
    At<AddressedObject>(result).address.address.family = foundation::kAddressFamilyInet;
    return;
  }
  CopyAddressed(result, EntryOf(node));
}

void DeliveryQueuePopFront(uint32_t queue) {
  vdk::guest::Enter<"DeliveryQueuePopFront">();
  const uint32_t node = FrontNode(queue);
  if (node == 0) return;
  const uint32_t count = At<LinkedList>(queue).size;
  const uint32_t object = At<AddressedObject>(EntryOf(node)).buffer;
  collections::ContainerListErase(queue, node);
  // A node the list refused to unlink (damaged links) keeps its reference.
  if (At<LinkedList>(queue).size != count && object != 0) {
    foundation::RefCountedReleaseCall(object);
  }
}

void DeliveryQueueClear(uint32_t queue) {
  vdk::guest::Enter<"DeliveryQueueClear">();
  for (uint32_t count = At<LinkedList>(queue).size; count != 0;
       count = At<LinkedList>(queue).size) {
    DeliveryQueuePopFront(queue);
    if (At<LinkedList>(queue).size == count) {
      VDK_LOG_WARN(foundation::OnlineLog(), "delivery queue {:#x}: damaged list, clear stopped",
                   queue);
      break;
    }
  }
  // What a damaged list still links to is left where it is: the head is made empty so that no
  // later walk follows those links.
  LinkedList& list = At<LinkedList>(queue);
  if (vdk::guest::Holds<ListNode>(list.head) &&
      (list.size != 0 || At<ListNode>(list.head).next != list.head ||
       At<ListNode>(list.head).prev != list.head)) {
    At<ListNode>(list.head).next = list.head;
    At<ListNode>(list.head).prev = list.head;
    list.size = 0;
  }
}

}  // namespace tavo::online::serialisation

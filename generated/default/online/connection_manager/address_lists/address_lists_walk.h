// The walk of address_lists.h (a template, so its callers' visits inline).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>

#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/repeat_guard.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// Front to back over a list whose elements are `Element` records it owns, at most the list's
// count of nodes. Each node's prev link must name the node before it: then no node is met twice
// (a walk that destroys its elements destroys each once), whatever the links and the count say.
// A node that breaks this, or whose links or element do not lie in guest memory, ends the walk
// (logged, answering 0). The next link is read before the visit, which gets the element's address
// and answers whether to stop there; the answer is that element, or 0 when no visit stopped.
template <typename Element, typename Visit>
uint32_t WalkOwnedList(uint32_t list, Visit&& visit) {
  using strings::ListNode;
  using vdk::guest::At;
  const uint32_t head = At<strings::LinkedList>(list).head;
  if (head == 0) return 0;
  if (!vdk::guest::Holds<ListNode>(head)) {
    strings::ReportBrokenContainer(list);
    return 0;
  }
  const uint32_t count = At<strings::LinkedList>(list).size;
  uint32_t previous = head;
  uint32_t node = At<ListNode>(head).next;
  for (uint32_t visited = 0; node != head && visited < count; ++visited) {
    const uint32_t element = node + strings::kListElement;
    if (!vdk::guest::Holds<ListNode>(node) || !vdk::guest::Holds<Element>(element) ||
        At<ListNode>(node).prev != previous) {
      strings::ReportBrokenContainer(list);
      return 0;
    }
    const uint32_t next = At<ListNode>(node).next;
    if (visit(element)) return element;
    previous = node;
    node = next;
  }
  return 0;
}

// The addresses of the elements WalkOwnedList meets, in order (it stops, logged, at a broken
// link).
template <typename Element>
std::vector<uint32_t> OwnedListElements(uint32_t list) {
  std::vector<uint32_t> elements;
  WalkOwnedList<Element>(list, [&elements](uint32_t element) {
    elements.push_back(element);
    return false;
  });
  return elements;
}

// The walk over a list of endpoint addresses.
template <typename Visit>
uint32_t FindInAddressList(uint32_t list, Visit&& visit) {
  return WalkOwnedList<shared_objects::EndpointAddressRecord>(list, std::forward<Visit>(visit));
}

}  // namespace tavo::online::connection_manager

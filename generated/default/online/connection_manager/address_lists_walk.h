// The walk of address_lists.h (a template, so its callers' visits inline).
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/shared_objects/shared_objects_address_records.h"
#include "online/strings/repeat_guard.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {

// Front to back, at most the list's count of nodes. Each node's prev link must name the node
// before it: then no node is met twice (a walk that destroys its addresses destroys each once),
// whatever the links and the count say. A node that breaks this, or whose links or address do not
// lie in guest memory, ends the walk (logged, answering 0). The next link is read before the visit.
template <typename Visit>
uint32_t FindInAddressList(uint32_t list, Visit&& visit) {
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
    const uint32_t address = node + strings::kListElement;
    if (!vdk::guest::Holds<ListNode>(node) ||
        !vdk::guest::Holds<shared_objects::EndpointAddressRecord>(address) ||
        At<ListNode>(node).prev != previous) {
      strings::ReportBrokenContainer(list);
      return 0;
    }
    const uint32_t next = At<ListNode>(node).next;
    if (visit(address)) return address;
    previous = node;
    node = next;
  }
  return 0;
}

}  // namespace tavo::online::connection_manager

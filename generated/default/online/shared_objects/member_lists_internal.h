// Word lists of the shared objects' members: a 32-bit value appended at a standard list's end
// (its node holds a copy), and the list's first and last nodes, read only through readable links.
#pragma once

#include <cstdint>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// The new node, or 0 when the list refused it (no head, at its largest count, damaged).
inline uint32_t ListAppendWord(uint32_t list, uint32_t value) {
  vdk::guest::StackLocal<vdk::be_u32> word;
  *word = value;
  return collections::ContainerListInsert(list, vdk::guest::At<strings::LinkedList>(list).head,
                                          word.address(), sizeof(vdk::be_u32));
}

// Whether `node` and the nodes its links name are readable list nodes, so that an erase may read
// its neighbours to check that they link to it (a node whose links lead outside guest memory is
// left alone).
inline bool ListNodeErasable(uint32_t node) {
  if (!vdk::guest::HoldsBytes(node, strings::kListElement + 4)) return false;
  const strings::ListNode& links = vdk::guest::At<strings::ListNode>(node);
  return vdk::guest::Holds<strings::ListNode>(links.next) &&
         vdk::guest::Holds<strings::ListNode>(links.prev);
}

// The list's last node, or 0 when it is empty, has no readable head or its last node is not
// erasable (ListNodeErasable).
inline uint32_t ListLastNode(uint32_t list) {
  const strings::LinkedList& record = vdk::guest::At<strings::LinkedList>(list);
  if (record.size == 0 || !vdk::guest::Holds<strings::ListNode>(record.head)) return 0;
  const uint32_t last = vdk::guest::At<strings::ListNode>(record.head).prev;
  if (last == record.head || !ListNodeErasable(last)) return 0;
  return last;
}

// The list's first node, or 0 when it is empty, has no readable head or its first node is not
// erasable (ListNodeErasable).
inline uint32_t ListFirstNode(uint32_t list) {
  const strings::LinkedList& record = vdk::guest::At<strings::LinkedList>(list);
  if (record.size == 0 || !vdk::guest::Holds<strings::ListNode>(record.head)) return 0;
  const uint32_t first = vdk::guest::At<strings::ListNode>(record.head).next;
  if (first == record.head || !ListNodeErasable(first)) return 0;
  return first;
}

inline uint32_t ListNodeWord(uint32_t node) {
  return vdk::guest::At<vdk::be_u32>(node + strings::kListElement);
}

}  // namespace tavo::online::shared_objects

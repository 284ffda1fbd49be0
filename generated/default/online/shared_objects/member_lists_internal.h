// Word lists of the shared objects' members: a 32-bit value appended at a standard list's end
// (its node holds a copy), and the list's last node.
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

// The list's last node, or 0 when it is empty or has no readable head.
inline uint32_t ListLastNode(uint32_t list) {
  const strings::LinkedList& record = vdk::guest::At<strings::LinkedList>(list);
  if (record.size == 0 || !vdk::guest::Holds<strings::ListNode>(record.head)) return 0;
  const uint32_t last = vdk::guest::At<strings::ListNode>(record.head).prev;
  return last == record.head ? 0 : last;
}

// The list's first node, or 0 when it is empty or its first node is not readable.
inline uint32_t ListFirstNode(uint32_t list) {
  const strings::LinkedList& record = vdk::guest::At<strings::LinkedList>(list);
  if (record.size == 0 || !vdk::guest::Holds<strings::ListNode>(record.head)) return 0;
  const uint32_t first = vdk::guest::At<strings::ListNode>(record.head).next;
  if (first == record.head || !vdk::guest::HoldsBytes(first, strings::kListElement + 4)) return 0;
  return first;
}

inline uint32_t ListNodeWord(uint32_t node) {
  return vdk::guest::At<vdk::be_u32>(node + strings::kListElement);
}

}  // namespace tavo::online::shared_objects

// Small operations on the framework's standard containers that several layers share: the
// notification of the observers of a registry whose level lies in a range, the value at either
// end of a list of references held inside an object, byte-vector equality, and the release of the
// counted reference a container entry holds.
//
// Lists are the standard linked lists of strings_container_records.h ({sentinel, size}; nodes
// {next, prev, value}). Every walk is bounded by the list's count, ends at a link that names no
// readable node and at links that come round in a loop (WalkReferenceNodes).
#pragma once

#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/strings/strings_container_records.h"
#include "online/strings/registries/strings_registry_records.h"

namespace tavo::online::strings {

// Calls visit(node) for the nodes of the list at `list` from the front, reading each node's next
// link after its visit, until a visit returns true (that node is returned) or the walk ends (0):
// at the sentinel (read again from the list at every step), after as many nodes as the list has
// counted at most (the count is read again at every step, so a visit may add or remove nodes), at
// a sentinel or link that names no readable node, or when the links come round to a node met
// before (Brent's loop search: each node is compared with the one met at the last power of two of
// steps, so a loop ends the walk within about three times its length whatever the count).
template <typename Visit>
uint32_t WalkReferenceNodes(uint32_t list, Visit&& visit) {
  using vdk::guest::At;
  if (!vdk::guest::Holds<LinkedList>(list)) return 0;
  const uint32_t sentinel = At<LinkedList>(list).head;
  if (!vdk::guest::Holds<ListNode>(sentinel)) return 0;
  uint32_t node = At<ListNode>(sentinel).next;
  uint32_t mark = sentinel;
  uint64_t span = 1;
  uint64_t since_mark = 0;
  uint64_t limit = 0;
  for (uint64_t step = 0; node != At<LinkedList>(list).head; ++step) {
    limit = std::max<uint64_t>(limit, At<LinkedList>(list).size);
    if (step >= limit) return 0;
    if (!vdk::guest::HoldsBytes(node, kListElement + 4)) return 0;
    if (visit(node)) return node;
    node = At<ListNode>(node).next;
    if (node == mark) return 0;
    if (++since_mark == span) {
      mark = node;
      span *= 2;
      since_mark = 0;
    }
  }
  return 0;
}

// True when `object` and its method table's slot `slot` lie in readable guest memory, so that a
// method call through them reads nothing outside it (an object from a damaged list may name
// anything).
inline bool MethodSlotReadable(uint32_t object, uint32_t slot) {
  if (!vdk::guest::Holds<vdk::be_u32>(object)) return false;
  const uint32_t table = vdk::guest::At<vdk::be_u32>(object);
  return table != 0 && vdk::guest::HoldsBytes(table + 4 * slot, 4);
}

// Where the accessors find their lists inside the objects they are given.
inline constexpr uint32_t kLastValueListOffset = 16;   // after four leading words
inline constexpr uint32_t kLockedFrontListOffset = 20;  // after the lock word and four more
// An observer: its class identity, then its level (signed); its notification slot is
// kObserverNotifySlot (strings_registry_records.h).
inline constexpr uint32_t kObserverLevelOffset = 4;

// Walks the observer list (the list record at `list`) from the front: observers below `low` are
// skipped, the first above `high` ends the walk, the others are notified with `argument`. The
// next node is read after each call and the sentinel re-read from the list at every step.
void ObserverListNotifyRange(uint32_t list, int32_t low, int32_t high, uint32_t argument);

// The value of the last node of the list at +16 of `object`; 0 when the list is empty (or its
// sentinel or last node names no readable node).
uint32_t ListLastValueOrNull(uint32_t object);

// Under the object's lock (its first word, a CriticalSectionHolder; skipped while locking is
// disabled): the value of the first node of the list at +20; 0 when the list is empty.
uint32_t LockedListFrontValue(uint32_t object);

// Byte vectors {first, last, end}: the same length and the same bytes (two empty ones are equal).
// A vector whose last lies below its first is empty; one whose bytes are not all in readable
// guest memory equals no vector.
bool ByteVectorEqual(uint32_t a, uint32_t b);
bool ByteVectorNotEqual(uint32_t a, uint32_t b);
// ByteVectorNotEqual of the byte vectors of two ByteArray objects (after their table and count).
bool ByteArrayNotEqual(uint32_t a, uint32_t b);

// Releases (RefCounted slot 2) the object the entry's third word references; the function object
// is not read. An entry holding 0, or an object whose method table cannot be read, is left alone.
void ReleaseEntryObject(uint32_t function_object, uint32_t entry);

}  // namespace tavo::online::strings

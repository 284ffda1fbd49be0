// IntrusiveList: the framework's doubly linked list of elements that carry their own links
// (lists_records.h). The list never allocates, so linking and unlinking cannot fail.
// Each element kind keeps its link pair at its own place, so every operation is a template over
// that place (ListLinks), built for the three places the framework uses.
//
// Rules every operation keeps: the head's prev and the tail's next are null; consecutive elements
// are linked both ways; head and tail are null exactly when count is 0; an element taken out has
// both links null. A position is an element address; the end position is the list's end word
// (null). The operations take no lock: a list several threads touch is used under its owner's
// lock. They do not check that a position belongs to the list (outside the contract).
//
// Lists and elements are guest addresses. Where the framework passes an element or a position by
// reference only to read it, it is passed here as its value, and a resulting position is returned.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/core_runtime/lists/lists_records.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::core_runtime {

// Takes the element at `position` out of `list`: its neighbours are linked to each other, head
// and tail move when it was one of them, both its links are cleared and count drops by one.
// Returns the position that followed it (the end position when it was the tail). The element
// itself is not touched beyond its links. Refused (logged; nothing changes; 0 returned, which
// ends every walk that goes on from the result): the end position, so popping an empty list does
// nothing; an element whose links lie outside guest memory; and an element with a neighbour whose
// links lie outside guest memory or do not link back to it (a damaged or forged list).
template <ListLinks kLinks>
uint32_t IntrusiveListErase(uint32_t list, uint32_t position);

// Takes out the head / the tail: IntrusiveListErase there, the result dropped. The caller makes
// sure the list is not empty and reads the element first when it needs it.
template <ListLinks kLinks>
void IntrusiveListPopFront(uint32_t list);
template <ListLinks kLinks>
void IntrusiveListPopBack(uint32_t list);

// Links `element` at the tail / in front of the head; count + 1. Its links must be null (a fresh
// or taken-out element): the link that must already be null is not written, and no test is made
// for an element already listed. IntrusiveListAppend, the registries' and tracked lists' append,
// is the same step.
template <ListLinks kLinks>
void IntrusiveListPushBack(uint32_t list, uint32_t element);
template <ListLinks kLinks>
void IntrusiveListPushFront(uint32_t list, uint32_t element);

template <ListLinks kLinks>
inline void IntrusiveListAppend(uint32_t list, uint32_t element) {
  IntrusiveListPushBack<kLinks>(list, element);
}

// a.next = b and b.prev = a (links in words 3 and 4).
void IntrusiveListLink(uint32_t a, uint32_t b);

// An element's links (plain reads), for walks.
template <ListLinks kLinks>
uint32_t IntrusiveListNext(uint32_t element);
template <ListLinks kLinks>
uint32_t IntrusiveListPrev(uint32_t element);

// True when the element's two link words lie in guest memory (a walk reads them only then).
template <ListLinks kLinks>
bool IntrusiveLinksHeld(uint32_t element) {
  return vdk::guest::HoldsBytes(element + static_cast<uint32_t>(kLinks), sizeof(ListLinkPair));
}

// Logs a list that links more elements than its count says (IntrusiveListWalk ends there).
void ReportListPastCount(uint32_t list, uint32_t count);

// Calls visit(element) for each element from the head, reading the element's next link after the
// visit, until a visit returns true (that element is returned), the end position (0 returned), or
// as many visits as the list counts: the count is read again after each visit, so elements linked
// meanwhile are met too, and a list that links more elements than it counts ends the walk there
// (logged, 0 returned); links that come back to an element already visited end it too, however
// large the count (strings::RepeatGuard; logged, 0 returned), and so does an element whose links
// do not lie in guest memory (logged, 0 returned). The walk takes no lock.
template <ListLinks kLinks, typename Visit>
uint32_t IntrusiveListWalk(uint32_t list, Visit&& visit) {
  const IntrusiveList& record = vdk::guest::At<IntrusiveList>(list);
  uint32_t visited = 0;
  strings::RepeatGuard guard;
  for (uint32_t element = record.head; element != record.end;
       element = IntrusiveListNext<kLinks>(element)) {
    if (visited == record.count) {
      ReportListPastCount(list, record.count);
      return 0;
    }
    if (guard.Seen(element)) {
      strings::ReportLoopedContainer(list);
      return 0;
    }
    if (!IntrusiveLinksHeld<kLinks>(element)) {
      strings::ReportBrokenContainer(list);
      return 0;
    }
    ++visited;
    if (visit(element)) return element;
  }
  return 0;
}

}  // namespace tavo::online::core_runtime

// The intrusive list's element steps: taking out, pushing at either end, linking two elements.
#include "online/core_runtime/lists/intrusive_list.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

using vdk::guest::At;

template <ListLinks kLinks>
ListLinkPair& LinksOf(uint32_t element) {
  return At<ListLinkPair>(element + static_cast<uint32_t>(kLinks));
}

// True when `neighbour` is null (no neighbour on that side) or the element itself (only its own
// links are written), or its links lie in guest memory and its link `back` names `element`.
template <ListLinks kLinks>
bool NeighbourLinksBack(uint32_t neighbour, uint32_t element, vdk::be_u32 ListLinkPair::*back) {
  if (neighbour == 0 || neighbour == element) return true;
  return IntrusiveLinksHeld<kLinks>(neighbour) && LinksOf<kLinks>(neighbour).*back == element;
}

}  // namespace

void ReportListPastCount(uint32_t list, uint32_t count) {
  VDK_LOG_ERROR(foundation::OnlineLog(),
                "list {:#010x} links more entries than its count {}: walk ended", list, count);
}

template <ListLinks kLinks>
uint32_t IntrusiveListNext(uint32_t element) {
  return LinksOf<kLinks>(element).next;
}

template <ListLinks kLinks>
uint32_t IntrusiveListPrev(uint32_t element) {
  return LinksOf<kLinks>(element).prev;
}

template <ListLinks kLinks>
uint32_t IntrusiveListErase(uint32_t list, uint32_t position) {
  vdk::guest::Enter<"IntrusiveListErase">();
  IntrusiveList& record = At<IntrusiveList>(list);
  // The end position names no element: popping an empty list (outside the contract) leaves the
  // list as it is instead of writing links at address 0 and wrapping the count.
  if (position == record.end) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(), "list {:#010x}: erase at its end position refused",
                  list);
    return 0;
  }
  // Links are only written where they lie in guest memory and the neighbours link back to the
  // element: a damaged list is left as it is rather than written through foreign addresses.
  if (!IntrusiveLinksHeld<kLinks>(position)) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "list {:#010x}: erase of {:#010x} refused, its links lie outside guest memory",
                  list, position);
    return 0;
  }
  ListLinkPair& links = LinksOf<kLinks>(position);
  const uint32_t next = links.next;
  const uint32_t prev = links.prev;
  if (!NeighbourLinksBack<kLinks>(prev, position, &ListLinkPair::next) ||
      !NeighbourLinksBack<kLinks>(next, position, &ListLinkPair::prev)) [[unlikely]] {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "list {:#010x}: erase of {:#010x} refused, its neighbours {:#010x} and "
                  "{:#010x} do not link back to it",
                  list, position, prev, next);
    return 0;
  }
  if (prev != 0) LinksOf<kLinks>(prev).next = next;
  links.prev = 0;
  if (next != 0) LinksOf<kLinks>(next).prev = prev;
  links.next = 0;
  if (record.head == position) record.head = next;
  if (record.tail == position) record.tail = prev;
  record.count -= 1;
  return next;
}

template <ListLinks kLinks>
void IntrusiveListPopFront(uint32_t list) {
  vdk::guest::Enter<"IntrusiveListPopFront">();
  IntrusiveListErase<kLinks>(list, At<IntrusiveList>(list).head);
}

template <ListLinks kLinks>
void IntrusiveListPopBack(uint32_t list) {
  vdk::guest::Enter<"IntrusiveListPopBack">();
  IntrusiveListErase<kLinks>(list, At<IntrusiveList>(list).tail);
}

template <ListLinks kLinks>
void IntrusiveListPushBack(uint32_t list, uint32_t element) {
  vdk::guest::Enter<"IntrusiveListPushBack">();
  IntrusiveList& record = At<IntrusiveList>(list);
  if (record.head == record.end) {
    record.head = element;
  } else {
    const uint32_t tail = record.tail;
    LinksOf<kLinks>(tail).next = element;
    LinksOf<kLinks>(element).prev = tail;
  }
  record.tail = element;
  record.count += 1;
}

template <ListLinks kLinks>
void IntrusiveListPushFront(uint32_t list, uint32_t element) {
  vdk::guest::Enter<"IntrusiveListPushFront">();
  IntrusiveList& record = At<IntrusiveList>(list);
  if (record.head == record.end) {
    record.head = element;
    record.tail = element;
  } else {
    const uint32_t head = record.head;
    LinksOf<kLinks>(element).next = head;
    LinksOf<kLinks>(head).prev = element;
    record.head = element;
  }
  record.count += 1;
}

void IntrusiveListLink(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"IntrusiveListLink">();
  LinksOf<ListLinks::kWords3And4>(a).next = b;
  LinksOf<ListLinks::kWords3And4>(b).prev = a;
}

#define TAVO_INTRUSIVE_LIST_AT(links)                              \
  template uint32_t IntrusiveListNext<links>(uint32_t);            \
  template uint32_t IntrusiveListPrev<links>(uint32_t);            \
  template uint32_t IntrusiveListErase<links>(uint32_t, uint32_t); \
  template void IntrusiveListPopFront<links>(uint32_t);            \
  template void IntrusiveListPopBack<links>(uint32_t);             \
  template void IntrusiveListPushBack<links>(uint32_t, uint32_t);  \
  template void IntrusiveListPushFront<links>(uint32_t, uint32_t);
TAVO_INTRUSIVE_LIST_AT(ListLinks::kWords1And2)
TAVO_INTRUSIVE_LIST_AT(ListLinks::kWords2And3)
TAVO_INTRUSIVE_LIST_AT(ListLinks::kWords3And4)
#undef TAVO_INTRUSIVE_LIST_AT

}  // namespace tavo::online::core_runtime

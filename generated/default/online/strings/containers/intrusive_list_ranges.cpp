// Range operations of the intrusive list: erase a range, find, move all, clear.
#include "online/strings/containers/intrusive_list_ranges.h"

#include <unordered_set>
#include <vector>

#include <vdk/guest/guest.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::strings {
namespace {

using core_runtime::IntrusiveList;
using vdk::guest::At;

// Where a reference-counted owner keeps its list: after its table and count words.
constexpr uint32_t kHeldListOffset = 8;

// Both links of an element null, as taking it out of its list leaves them.
template <ListLinks kLinks>
void ClearLinks(uint32_t element) {
  auto& links = At<core_runtime::ListLinkPair>(element + static_cast<uint32_t>(kLinks));
  links.next = 0;
  links.prev = 0;
}

}  // namespace

template <ListLinks kLinks>
uint32_t IntrusiveListEraseRange(uint32_t list, uint32_t first, uint32_t last) {
  vdk::guest::Enter<"IntrusiveListEraseRange">();
  // A last position the walk never meets (outside the contract) stops it at the tail or once the
  // list's count is spent, instead of running on through a damaged list.
  const IntrusiveList& record = At<IntrusiveList>(list);
  uint32_t position = first;
  while (position != last && position != 0 && record.count != 0) {
    position = core_runtime::IntrusiveListErase<kLinks>(list, position);
  }
  return position;
}

template <ListLinks kLinks>
uint32_t IntrusiveListFind(uint32_t first, uint32_t last, uint32_t sought) {
  vdk::guest::Enter<"IntrusiveListFind">();
  // Links that cycle without meeting `last` or `sought` (a damaged list) end the walk at `last`,
  // as when the element is not found (RepeatGuard sees the walk come back to a position).
  RepeatGuard guard;
  uint32_t position = first;
  while (position != last && position != sought && position != 0) {
    if (guard.Seen(position)) return last;
    position = core_runtime::IntrusiveListNext<kLinks>(position);
  }
  return position;
}

template <ListLinks kLinks>
void IntrusiveListMoveAll(uint32_t destination, uint32_t source) {
  vdk::guest::Enter<"IntrusiveListMoveAll">();
  if (destination == source) return;
  IntrusiveList& from = At<IntrusiveList>(source);
  // The elements first, from the head along the next links: at most as many as the list counts,
  // each once, up to the end position. So links that cycle (a damaged list) move each element
  // once and never unlink one already moved; a count that outlives the elements ends the move at
  // the end position and keeps the rest of the count.
  std::vector<uint32_t> elements;
  std::unordered_set<uint32_t> seen;
  const uint32_t count = from.count;
  for (uint32_t element = from.head; element != from.end && element != 0 &&
                                     elements.size() < count && seen.insert(element).second;
       element = core_runtime::IntrusiveListNext<kLinks>(element)) {
    elements.push_back(element);
  }
  if (elements.empty()) return;
  from.head = from.end;
  from.tail = 0;
  from.count = count - static_cast<uint32_t>(elements.size());
  for (const uint32_t element : elements) {
    ClearLinks<kLinks>(element);
    core_runtime::IntrusiveListPushBack<kLinks>(destination, element);
  }
}

template <ListLinks kLinks>
void IntrusiveListClear(uint32_t list) {
  vdk::guest::Enter<"IntrusiveListClear">();
  const IntrusiveList& record = At<IntrusiveList>(list);
  IntrusiveListEraseRange<kLinks>(list, record.head, record.end);
}

void IntrusiveListClearHeld(uint32_t owner) {
  vdk::guest::Enter<"IntrusiveListClearHeld">();
  IntrusiveListClear<ListLinks::kWords3And4>(owner + kHeldListOffset);
}

#define TAVO_INTRUSIVE_LIST_RANGES_AT(links)                                      \
  template uint32_t IntrusiveListEraseRange<links>(uint32_t, uint32_t, uint32_t); \
  template uint32_t IntrusiveListFind<links>(uint32_t, uint32_t, uint32_t);       \
  template void IntrusiveListMoveAll<links>(uint32_t, uint32_t);                  \
  template void IntrusiveListClear<links>(uint32_t);
TAVO_INTRUSIVE_LIST_RANGES_AT(ListLinks::kWords1And2)
TAVO_INTRUSIVE_LIST_RANGES_AT(ListLinks::kWords2And3)
TAVO_INTRUSIVE_LIST_RANGES_AT(ListLinks::kWords3And4)
#undef TAVO_INTRUSIVE_LIST_RANGES_AT

}  // namespace tavo::online::strings

// Removal by identity from an intrusive list (core_runtime/lists/intrusive_list.h): every
// occurrence of an element unlinked, as one erase step each, in a walk from the head. The walk
// visits at most as many positions as the list counted when it began, so a list that links more
// elements than it counts ends it (logged) instead of looping. The caller holds the list's lock
// where the list is shared.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/lists/lists_records.h"

namespace tavo::online::strings {

// Unlinks every occurrence of `element`; returns how many were unlinked (0 changes nothing).
template <core_runtime::ListLinks kLinks>
uint32_t IntrusiveListRemoveValue(uint32_t list, uint32_t element) {
  const core_runtime::IntrusiveList& record = vdk::guest::At<core_runtime::IntrusiveList>(list);
  const uint32_t limit = record.count;
  uint32_t removed = 0;
  uint32_t visited = 0;
  for (uint32_t position = record.head; position != record.end;) {
    if (visited == limit) {
      core_runtime::ReportListPastCount(list, limit);
      break;
    }
    ++visited;
    const uint32_t next = core_runtime::IntrusiveListNext<kLinks>(position);
    if (position == element) {
      core_runtime::IntrusiveListErase<kLinks>(list, position);
      ++removed;
    }
    position = next;
  }
  return removed;
}

}  // namespace tavo::online::strings

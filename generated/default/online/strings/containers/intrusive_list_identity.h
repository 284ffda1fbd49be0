// Intrusive lists (core_runtime/lists/intrusive_list.h) by element identity: removal of every
// occurrence of an element, as one erase step each, in a walk from the head (at most as many
// positions as the list counted when it began, and never a position twice, so a list that links
// more elements than it counts or whose links loop ends it, logged, instead of looping); and an
// append that refuses an element already linked, which would otherwise close the list into a loop.
// The caller holds the list's lock where the list is shared.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/foundation/framework/state.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::strings {

// Unlinks every occurrence of `element`; returns how many were unlinked (0 changes nothing).
template <core_runtime::ListLinks kLinks>
uint32_t IntrusiveListRemoveValue(uint32_t list, uint32_t element) {
  const core_runtime::IntrusiveList& record = vdk::guest::At<core_runtime::IntrusiveList>(list);
  const uint32_t limit = record.count;
  uint32_t removed = 0;
  uint32_t visited = 0;
  RepeatGuard guard;
  for (uint32_t position = record.head; position != record.end;) {
    if (visited == limit) {
      core_runtime::ReportListPastCount(list, limit);
      break;
    }
    if (guard.Seen(position)) {
      ReportLoopedContainer(list);
      break;
    }
    if (!core_runtime::IntrusiveLinksHeld<kLinks>(position)) {
      ReportBrokenContainer(list);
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

// Links `element` at the tail unless it is 0, has a link set or is the list's head (already
// linked here or elsewhere): that is refused, logged, and false returned.
template <core_runtime::ListLinks kLinks>
bool IntrusiveListAppendUnlinked(uint32_t list, uint32_t element) {
  if (element == 0 || core_runtime::IntrusiveListNext<kLinks>(element) != 0 ||
      core_runtime::IntrusiveListPrev<kLinks>(element) != 0 ||
      vdk::guest::At<core_runtime::IntrusiveList>(list).head == element) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "list {:#010x}: element {:#010x} already linked", list,
                  element);
    return false;
  }
  core_runtime::IntrusiveListAppend<kLinks>(list, element);
  return true;
}

}  // namespace tavo::online::strings

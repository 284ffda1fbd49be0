// Walks that notice a position met before: the count of a damaged container bounds its walk, but
// a forged count (up to 2^32) over links that close into a loop would still run for billions of
// steps. RepeatGuard tells, within about twice the loop's length plus its lead-in, that a walk
// whose next position depends only on the current one (list links, a tree's in-order successor)
// has come back to a position it visited (Brent's method: one position kept, replaced at each
// power of two of steps). A sound container never repeats a position, so a repeat ends the walk.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/core_runtime/lists/intrusive_list.h"
#include "online/foundation/framework/state.h"
#include "online/strings/container_walks.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {

class RepeatGuard {
 public:
  // True when `position` is the kept position (the walk has looped); false otherwise.
  bool Seen(uint32_t position) {
    if (kept_any_ && position == kept_) return true;
    if (!kept_any_ || ++steps_ == span_) {
      kept_ = position;
      kept_any_ = true;
      span_ *= 2;
      steps_ = 0;
    }
    return false;
  }

 private:
  uint32_t kept_ = 0;
  bool kept_any_ = false;
  uint64_t steps_ = 0;
  uint64_t span_ = 1;
};

// Logs a container whose links close into a loop (the walk ended there).
inline void ReportLoopedContainer(uint32_t container) {
  VDK_LOG_ERROR(foundation::OnlineLog(), "container {:#010x}: its links loop, walk ended",
                container);
}

// IntrusiveListWalk with a repeat guard: the element visit(element) returned true for, or 0 at
// the end, after as many elements as the list counts, or at an element met before (logged).
template <core_runtime::ListLinks kLinks, typename Visit>
uint32_t FindInIntrusiveListOnce(uint32_t list, Visit&& visit) {
  RepeatGuard guard;
  bool looped = false;
  const uint32_t found = core_runtime::IntrusiveListWalk<kLinks>(list, [&](uint32_t element) {
    if (guard.Seen(element)) {
      looped = true;
      return true;
    }
    return static_cast<bool>(visit(element));
  });
  if (!looped) return found;
  ReportLoopedContainer(list);
  return 0;
}

// The ordered tree's nodes in ascending order (ForEachInTree's walk) until visit(node) returns
// true: that node is returned; 0 at the end, after as many nodes as the tree counts, or at a node
// met before (logged).
template <typename Visit>
uint32_t FindInTreeOnce(uint32_t tree, Visit&& visit) {
  using vdk::guest::At;
  const uint32_t head = At<OrderedTree>(tree).head;
  if (head == 0) return 0;
  RepeatGuard guard;
  uint32_t visited = 0;
  for (uint32_t node = At<TreeNode>(head).left;
       node != 0 && node != At<OrderedTree>(tree).head && visited < At<OrderedTree>(tree).size;
       ++visited) {
    if (guard.Seen(node)) {
      ReportLoopedContainer(tree);
      return 0;
    }
    if (visit(node)) return node;
    node = TreeNext(node);
  }
  return 0;
}

// The linked list's elements front to back (FindInWordList's walk) until visit(element) returns
// true: that element is returned; 0 at the end, after as many nodes as the list counts, or at a
// node met before (logged).
template <typename Visit>
uint32_t FindInWordListOnce(uint32_t list, Visit&& visit) {
  using vdk::guest::At;
  const uint32_t head = At<LinkedList>(list).head;
  if (head == 0) return 0;
  RepeatGuard guard;
  uint32_t visited = 0;
  for (uint32_t node = At<ListNode>(head).next;
       node != head && node != 0 && visited < At<LinkedList>(list).size; ++visited) {
    if (guard.Seen(node)) {
      ReportLoopedContainer(list);
      return 0;
    }
    const uint32_t element = At<vdk::be_u32>(node + kListElement);
    const uint32_t next = At<ListNode>(node).next;
    if (visit(element)) return element;
    node = next;
  }
  return 0;
}

}  // namespace tavo::online::strings

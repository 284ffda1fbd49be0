// Operations over ranges of an IntrusiveList (core_runtime/lists/intrusive_list.h): taking out
// every element of a range, finding an element in a range, moving a whole list to the tail of
// another, emptying a list. Built for the three link-pair places; no lock (callers hold the owner's
// lock), nothing allocated, elements only unlinked, never released. Positions are element
// addresses, the end position the list's end word (null).
#pragma once

#include <cstdint>

#include "online/core_runtime/lists/lists_records.h"

namespace tavo::online::strings {

using core_runtime::ListLinks;

// Takes out every element from `first` up to, not including, `last` (the end position runs to
// the tail) and returns `last`. A last position not reachable from the first is outside the
// contract: the walk then stops at the tail, or when the list's count is spent, and returns the
// position it stopped at.
template <ListLinks kLinks>
uint32_t IntrusiveListEraseRange(uint32_t list, uint32_t first, uint32_t last);

// Walks from `first` towards `last` and stops at `sought` or at `last`; returns the position
// reached (the framework also stores it back as the walk's first position: callers assign it).
// Only the elements' next links are read; a walk that runs past the tail stops at the end, and
// links that cycle without meeting `last` or `sought` give `last` (not found).
template <ListLinks kLinks>
uint32_t IntrusiveListFind(uint32_t first, uint32_t last, uint32_t sought);

// Takes every element out of `source` and appends it, in order, at the tail of `destination`.
// Nothing happens when the two are one list or the source is empty. Each element moves once:
// links that cycle, or a count that outlives the elements, end the move (a damaged source).
template <ListLinks kLinks>
void IntrusiveListMoveAll(uint32_t destination, uint32_t source);

// Takes every element out of the list (the range from head to the end position). Each element
// is left alive with both links null, ready to be linked into another list.
template <ListLinks kLinks>
void IntrusiveListClear(uint32_t list);

// The instances for lists whose links follow two leading words, which the collections layer
// names on their own.
inline constexpr auto IntrusiveListEraseRangeB = &IntrusiveListEraseRange<ListLinks::kWords3And4>;
inline constexpr auto IntrusiveListClearB = &IntrusiveListClear<ListLinks::kWords3And4>;

// IntrusiveListClear of the list a reference-counted owner keeps after its table and count
// (links in the elements' words 3 and 4).
void IntrusiveListClearHeld(uint32_t owner);

}  // namespace tavo::online::strings

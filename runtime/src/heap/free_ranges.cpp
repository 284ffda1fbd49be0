/*
 * Keeps free address ranges in two indexes at once: a map by beginning, to find neighbours and
 * covering ranges, and a set by size, to find the best fit. Insert, Take and TakeExact never edit
 * a range in place: they Remove it whole and Add what is left, and those two keep both indexes and
 * the free byte count in step. Nothing here locks, so callers must serialize access.
 */
#include "free_ranges.h"

namespace vdk::heap::detail {

namespace {

uint64_t AlignUp(uint64_t value, uint64_t alignment) {
  // Holds only for powers of two: 0x1234 aligned to 0x100 gives 0x1333 & ~0xFF = 0x1300.
  return (value + alignment - 1) & ~(alignment - 1);
}

// Spare nodes kept at most; more are given back to the host heap.
constexpr size_t kMaxSpareNodes = 64;

}  // namespace

void FreeRanges::Add(Range range) {
  if (!spare_begin_nodes_.empty()) {
    ByBegin::node_type node = std::move(spare_begin_nodes_.back());
    spare_begin_nodes_.pop_back();
    // A key can be changed only while its node is outside the map.
    node.key() = range.begin;
    node.mapped() = range.end;
    by_begin_.insert(std::move(node));
  } else {
    by_begin_.emplace(range.begin, range.end);
  }
  if (!spare_size_nodes_.empty()) {
    BySize::node_type node = std::move(spare_size_nodes_.back());
    spare_size_nodes_.pop_back();
    node.value() = {range.size(), range.begin};
    by_size_.insert(std::move(node));
  } else {
    by_size_.emplace(range.size(), range.begin);
  }
  free_bytes_ += range.size();
}

void FreeRanges::Remove(ByBegin::iterator it) {
  const uint64_t size = it->second - it->first;
  BySize::node_type size_node = by_size_.extract({size, it->first});
  ByBegin::node_type begin_node = by_begin_.extract(it);
  free_bytes_ -= size;
  // Both spare lists grow and shrink together, so one size check covers both.
  if (spare_begin_nodes_.size() < kMaxSpareNodes) {
    spare_begin_nodes_.push_back(std::move(begin_node));
    spare_size_nodes_.push_back(std::move(size_node));
  }
}

void FreeRanges::Insert(Range range) {
  if (range.size() == 0) return;
  auto next = by_begin_.lower_bound(range.begin);
  if (next != by_begin_.end() && next->first == range.end) {
    range.end = next->second;
    // Step past the node before Remove extracts it; std::prev below needs an iterator still in the
    // map.
    auto after = std::next(next);
    Remove(next);
    next = after;
  }
  if (next != by_begin_.begin()) {
    auto prev = std::prev(next);
    if (prev->second == range.begin) {
      range.begin = prev->first;
      Remove(prev);
    }
  }
  Add(range);
}

std::optional<Placement> FreeRanges::Take(uint64_t front, uint64_t body, uint64_t alignment) {
  const uint64_t need = front + body;
  // Beginning 0 sorts first among equal sizes, so the scan meets the lowest address first.
  for (auto it = by_size_.lower_bound({need, 0}); it != by_size_.end(); ++it) {
    const Range range{it->second, it->second + it->first};
    const uint64_t address = AlignUp(range.begin + front, alignment);
    const Range footprint{address - front, address + body};
    // Alignment can push the block out of a range that is large enough: front 0x10, body 0x40,
    // alignment 0x100 in [0x1010, 0x1090) puts the address at 0x1100, so a later range is tried.
    if (footprint.end > range.end) continue;
    Remove(by_begin_.find(range.begin));
    if (footprint.begin > range.begin) Add({range.begin, footprint.begin});
    if (range.end > footprint.end) Add({footprint.end, range.end});
    return Placement{footprint, static_cast<uint32_t>(address)};
  }
  return std::nullopt;
}

bool FreeRanges::TakeExact(Range wanted) {
  // Free ranges never overlap, so only the last one beginning at or before wanted.begin can cover
  // it.
  auto it = by_begin_.upper_bound(wanted.begin);
  if (it == by_begin_.begin()) return false;
  --it;
  const Range range{it->first, it->second};
  if (wanted.begin < range.begin || wanted.end > range.end) return false;
  Remove(it);
  if (wanted.begin > range.begin) Add({range.begin, wanted.begin});
  if (range.end > wanted.end) Add({wanted.end, range.end});
  return true;
}

std::optional<Range> FreeRanges::StartingAt(uint64_t address) const {
  // An address inside a range, past its beginning, finds nothing.
  auto it = by_begin_.find(address);
  if (it == by_begin_.end()) return std::nullopt;
  return Range{it->first, it->second};
}

uint64_t FreeRanges::LargestRange() const {
  // The set is ordered by size first, so its last entry is the largest.
  return by_size_.empty() ? 0 : by_size_.rbegin()->first;
}

}  // namespace vdk::heap::detail

// The free address ranges of one heap arena, kept on the host: coalesced on insertion and taken
// best fit (the smallest range that holds the request, the lowest address among equals), so the
// same sequence of requests always gives the same addresses.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vdk::heap::detail {

// A half-open range of guest addresses. 64-bit ends let a range reach the top of the space.
struct Range {
  uint64_t begin;
  uint64_t end;
  uint64_t size() const { return end - begin; }
};

// Where a block was placed inside a free range: the footprint taken, and the user address.
struct Placement {
  Range footprint;
  uint32_t address;
};

class FreeRanges {
 public:
  // Adds a range, merging it with free neighbours that touch it. The range must not overlap a
  // free range (callers only return what they took).
  void Insert(Range range);

  // Takes `front` bytes, then an address aligned to `alignment` (a power of two), then `body`
  // bytes, from the best-fitting range; the rest of that range stays free. None when no range
  // has room.
  std::optional<Placement> Take(uint64_t front, uint64_t body, uint64_t alignment);

  // Takes [begin, end) when one free range covers it (to grow a block in place).
  bool TakeExact(Range range);

  // The free range that starts exactly at address, if any.
  std::optional<Range> StartingAt(uint64_t address) const;

  uint64_t LargestRange() const;
  uint64_t FreeBytes() const { return free_bytes_; }

 private:
  using ByBegin = std::map<uint64_t, uint64_t>;            // begin -> end
  using BySize = std::set<std::pair<uint64_t, uint64_t>>;  // (size, begin)

  void Add(Range range);
  void Remove(ByBegin::iterator it);

  ByBegin by_begin_;
  BySize by_size_;
  uint64_t free_bytes_ = 0;
  // Nodes of removed ranges, reused by the next ranges added: splitting and merging ranges then
  // allocates nothing on the host.
  std::vector<ByBegin::node_type> spare_begin_nodes_;
  std::vector<BySize::node_type> spare_size_nodes_;
};

}  // namespace vdk::heap::detail

// The live blocks of one heap arena, indexed by address: one 32-bit word per 16-byte granule of
// the arena, non-zero only at the granule where a live block starts, holding the block's requested
// size. Finding, adding and removing a block is one indexed load or store, with no allocation.
//
// The table is reserved as untouched virtual memory (a quarter of the arena's size) and the system
// provides its pages as they are first written, so it takes memory only where blocks start.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vdk::heap::detail {

class BlockTable {
 public:
  static constexpr uint32_t kGranule = 16;
  // Requested sizes must be below this (every arena is smaller).
  static constexpr uint32_t kSizeLimit = 0x80000000;

  // A table for [arena_begin, arena_begin + arena_size); both multiples of kGranule.
  BlockTable(uint32_t arena_begin, uint32_t arena_size);
  ~BlockTable();
  BlockTable(const BlockTable&) = delete;
  BlockTable& operator=(const BlockTable&) = delete;

  // False when the system refused the reservation (the table holds nothing then).
  bool ok() const { return words_ != nullptr; }

  // True, with the requested size of the live block that starts at address; false for any other
  // address (outside the arena, off the granule, inside a block, or never allocated).
  bool Find(uint32_t address, uint32_t& size) const {
    const uint32_t offset = address - begin_;
    if (offset >= size_ || offset % kGranule != 0) return false;
    const uint32_t word = words_[offset / kGranule];
    size = word & ~kLive;
    return word != 0;
  }

  // Records a live block at a granule of the arena where none starts (size below kSizeLimit);
  // SetSize changes the size of a recorded one.
  void Add(uint32_t address, uint32_t size) { Word(address) = size | kLive; }
  void SetSize(uint32_t address, uint32_t size) { Word(address) = size | kLive; }
  void Remove(uint32_t address) { Word(address) = 0; }

  // Calls visit(address, size) for every live block below end (an arena address), in address
  // order.
  template <typename Visit>
  void ForEach(uint64_t end, Visit visit) const {
    const uint64_t covered = end > begin_ ? std::min<uint64_t>(end - begin_, size_) : 0;
    for (size_t i = 0; i < covered / kGranule; ++i) {
      if (words_[i] != 0) visit(begin_ + static_cast<uint32_t>(i) * kGranule, words_[i] & ~kLive);
    }
  }

 private:
  // Set in every live word, so that a block of size 0 is recorded too.
  static constexpr uint32_t kLive = 0x80000000;

  uint32_t& Word(uint32_t address) { return words_[(address - begin_) / kGranule]; }

  const uint32_t begin_;
  const uint32_t size_;
  size_t bytes_;
  uint32_t* words_;
};

}  // namespace vdk::heap::detail

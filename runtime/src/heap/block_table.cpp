/*
 * Reserves the table's words as an anonymous mapping, which reads as zero until written, so a new
 * table holds no live block.
 */
#include "block_table.h"

#include <sys/mman.h>

namespace vdk::heap::detail {

BlockTable::BlockTable(uint32_t arena_begin, uint32_t arena_size)
    : begin_(arena_begin),
      size_(arena_size),
      bytes_(size_t{arena_size} / kGranule * sizeof(uint32_t)),
      words_(nullptr) {
  // mmap refuses a length of 0, so words_ stays null.
  if (bytes_ == 0) return;
  void* words = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (words != MAP_FAILED) words_ = static_cast<uint32_t*>(words);
}

BlockTable::~BlockTable() {
  if (words_ != nullptr) munmap(words_, bytes_);
}

}  // namespace vdk::heap::detail

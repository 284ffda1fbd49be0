// Which allocated block of a pool holds a guest address, for code that follows addresses into a
// pool's blocks (the script interpreter's nodes in the level memory channels) and must never
// reach the allocator's own records: the pool's header, the chunks' size words, the free chunks.
#pragma once

#include <cstdint>

namespace tavo::engine::memory {

struct AllocatedBlock {
  uint32_t base = 0;
  uint32_t size = 0;  // 0: no allocated block

  constexpr bool found() const { return size != 0; }
  constexpr uint32_t end() const { return base + size; }
};

// The allocated bytes of pool `pool` of heap `heap` that hold address: for a free-list pool the
// caller's data of the chunk that holds it (after the chunk's size word, to the chunk's end); for
// a linear pool, whose blocks carry no headers, every block handed out (after the pool's header,
// to its top). None for an address in a free chunk, on a size word, in the header, past the top
// or outside the pool, for a pool that does not exist, and for one whose record names bytes that
// do not lie wholly in lowest..highest (the caller's bound on where the pool may lie: a record a
// stray write changed is never walked outside it). A free-list pool's chunks are walked from its
// start by their sizes in step with its free list (bounded by the pool: a chunk of size 0, one
// running past the pool or a free list out of step ends the walk, and nothing after it is a
// block). Looked up under the engine memory lock, which every channel allocation holds.
AllocatedBlock FindAllocatedBlock(uint8_t heap, uint8_t pool, uint32_t address, uint32_t lowest,
                                  uint32_t highest);

}  // namespace tavo::engine::memory

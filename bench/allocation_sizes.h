// A repeatable mix of allocation sizes for allocator benchmarks: mostly small records of 8 to 255
// bytes, with one block in 64 of a larger size, as a game's allocations run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavo::bench {

inline constexpr size_t kSizePatternLength = 4096;

// True when the host allocator's settings for this process took (host_allocator_settings.cpp):
// a host malloc baseline is stable only then.
bool HostAllocatorSettled();

// The same sequence for the same arguments; large blocks are large_base + (0 .. large_span - 1).
inline std::vector<uint32_t> AllocationSizeMix(uint32_t seed, uint32_t large_base,
                                               uint32_t large_span) {
  std::vector<uint32_t> sizes;
  sizes.reserve(kSizePatternLength);
  uint32_t state = seed;
  for (size_t i = 0; i < kSizePatternLength; ++i) {
    state = state * 1664525u + 1013904223u;
    const uint32_t pick = state >> 8;
    sizes.push_back(pick % 64 == 0 ? large_base + pick % large_span : 8 + pick % 248);
  }
  return sizes;
}

}  // namespace tavo::bench

// A scan of the guest heap's readable pages for a byte string: what a test uses to show that a
// secret (a key, a ticket's bytes, a credential) is nowhere in guest memory once its owner is gone.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <vdkruntime/guest_memory.h>

namespace online_heap_scan {

// The guest heap's range (its base and the most a test's heap spans).
inline constexpr uint32_t kHeapBase = 0x40000000;
inline constexpr uint32_t kHeapSpan = 16u << 20;

// True when `bytes` lies anywhere in a run of readable pages of the heap's range (a string that
// spans two readable pages is found; one split by an unreadable page cannot be there).
inline bool HeapHolds(const uint8_t* base, const std::vector<uint8_t>& bytes) {
  constexpr uint32_t kPage = 4096;
  std::vector<uint8_t> run;
  const auto found = [&] {
    return std::search(run.begin(), run.end(), bytes.begin(), bytes.end()) != run.end();
  };
  std::array<uint8_t, kPage> page{};
  for (uint32_t at = kHeapBase; at < kHeapBase + kHeapSpan; at += kPage) {
    if (vdk::memory::TryReadGuest(base, at, page.data(), kPage)) {
      run.insert(run.end(), page.begin(), page.end());
      continue;
    }
    if (found()) return true;
    run.clear();
  }
  return found();
}

}  // namespace online_heap_scan

// A scan of the guest heap for bytes that must not be left there (keys, tickets): whether the
// readable pages of the guest heap (16 MB from 0x40000000; the checking mode's guard pages are
// skipped, a run of readable pages searched as one) hold `bytes`.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <vdkruntime/guest_memory.h>

inline bool GuestHeapHolds(uint8_t* base, const std::vector<uint8_t>& bytes) {
  constexpr uint32_t kHeapStart = 0x40000000;
  constexpr uint32_t kHeapSize = 16u << 20;
  constexpr uint32_t kPage = 4096;
  std::vector<uint8_t> run;
  const auto found = [&] {
    return std::search(run.begin(), run.end(), bytes.begin(), bytes.end()) != run.end();
  };
  std::array<uint8_t, kPage> page{};
  for (uint32_t at = kHeapStart; at < kHeapStart + kHeapSize; at += kPage) {
    if (vdk::memory::TryReadGuest(base, at, page.data(), kPage)) {
      run.insert(run.end(), page.begin(), page.end());
      continue;
    }
    if (found()) return true;
    run.clear();
  }
  return found();
}

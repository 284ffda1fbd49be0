// Atomic read-modify-write of a big-endian u32 in guest memory, for counters that threads
// advance at once without a framework lock. The word must be 4-aligned.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/memory.h>

namespace tavo::online::foundation {

// word += delta (modulo 2^32) as one atomic step; returns the value before.
inline uint32_t AtomicAddGuestWord(uint32_t address, uint32_t delta) {
  std::atomic_ref<uint32_t> word(
      *reinterpret_cast<uint32_t*>(vdk::mem::Host(vdk::guest::Base(), address)));
  uint32_t raw = word.load(std::memory_order_relaxed);
  uint32_t before;
  do {
    before = vdk::mem::ByteSwap(raw);
  } while (!word.compare_exchange_weak(raw, vdk::mem::ByteSwap(before + delta),
                                       std::memory_order_acq_rel, std::memory_order_relaxed));
  return before;
}

}  // namespace tavo::online::foundation

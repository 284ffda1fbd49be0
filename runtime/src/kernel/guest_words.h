// Atomic access to 32-bit words of guest records, which hold their values in guest byte order.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::kernel {

// The base of the calling thread's guest memory (the active memory on a host thread with no guest
// thread bound).
inline uint8_t* CurrentGuestBase() {
  if (uint8_t* base = runtime::tls_current_guest.base) return base;
  memory::GuestMemory* memory = memory::GuestMemory::Active();
  return memory != nullptr ? memory->base() : nullptr;
}

// A big-endian guest word seen as an atomic holding its value.
class GuestAtomicWord {
 public:
  explicit GuestAtomicWord(void* host) : word_(static_cast<uint32_t*>(host)) {}

  int32_t Load(std::memory_order order = std::memory_order_seq_cst) const {
    return static_cast<int32_t>(mem::ByteSwap(Ref().load(order)));
  }
  void Store(int32_t value, std::memory_order order = std::memory_order_seq_cst) {
    Ref().store(mem::ByteSwap(static_cast<uint32_t>(value)), order);
  }
  // Replaces expected by desired; false (with expected updated) when the word held another value.
  bool CompareExchange(int32_t& expected, int32_t desired,
                       std::memory_order order = std::memory_order_seq_cst) {
    uint32_t raw_expected = mem::ByteSwap(static_cast<uint32_t>(expected));
    const bool exchanged = Ref().compare_exchange_strong(
        raw_expected, mem::ByteSwap(static_cast<uint32_t>(desired)), order);
    if (!exchanged) expected = static_cast<int32_t>(mem::ByteSwap(raw_expected));
    return exchanged;
  }
  // Adds delta and returns the previous value.
  int32_t FetchAdd(int32_t delta, std::memory_order order = std::memory_order_seq_cst) {
    int32_t old = Load(std::memory_order_relaxed);
    while (!CompareExchange(old, static_cast<int32_t>(static_cast<uint32_t>(old) + delta), order)) {
    }
    return old;
  }
  // The word as the kernel's futex sees it.
  uint32_t* raw_address() const { return word_; }
  uint32_t LoadRaw() const { return Ref().load(std::memory_order_seq_cst); }

 private:
  std::atomic_ref<uint32_t> Ref() const { return std::atomic_ref<uint32_t>(*word_); }

  uint32_t* word_;
};

}  // namespace vdk::kernel

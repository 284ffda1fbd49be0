// Interrupt-disabled regions and reservations. The console guards short read-modify-write
// sequences by clearing the machine state's interrupt-enable bit, doing a load-and-reserve and a
// store-conditional, then restoring the machine state. Here the region holds the global recursive
// mutex and raises the interrupt-disable count, and the store-conditional is a real atomic
// compare-and-exchange, so it also holds against threads that do not enter a region.
#pragma once

#include <atomic>
#include <cstdint>

#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/global_critical_region.h>

namespace vdk::ppc {

// The machine-state bits the image tracks: external-interrupt enable (0x8000) and 0x0020.
inline constexpr uint32_t kMsrTrackedBits = 0x8020;
inline constexpr uint32_t kMsrInterruptEnable = 0x8000;

namespace detail {
inline void UpdateMsrImage(PPCContext& ctx, uint64_t source) {
  ctx.msr = (static_cast<uint32_t>(source) & kMsrTrackedBits) | (ctx.msr & ~kMsrTrackedBits);
}

template <typename T>
inline std::atomic_ref<T> ReservedWord(uint8_t* base, uint32_t address) {
  return std::atomic_ref<T>(*reinterpret_cast<T*>(mem::Host(base, address)));
}

template <typename T>
inline T LoadAndReserve(PPCContext& ctx, uint8_t* base, uint32_t address) {
  const T raw = ReservedWord<T>(base, address).load(std::memory_order_seq_cst);
  ctx.reserved = raw;
  return mem::ByteSwap(raw);
}

template <typename T>
inline bool StoreConditional(PPCContext& ctx, uint8_t* base, uint32_t address, T value) {
  T expected = static_cast<T>(ctx.reserved);
  const bool stored =
      ReservedWord<T>(base, address)
          .compare_exchange_strong(expected, mem::ByteSwap(value), std::memory_order_seq_cst);
  ctx.cr0.lt = 0;
  ctx.cr0.gt = 0;
  ctx.cr0.eq = stored;
  ctx.cr0.so = ctx.xer.so;
  return stored;
}
}  // namespace detail

// mfmsr: 0x8000 (interrupts enabled) when no thread is inside a region, else 0. Waits for a region
// held by another thread to end.
inline uint32_t ReadMachineState() {
  std::lock_guard lock(thread::global_critical_region::mutex());
  const uint32_t count =
      thread::global_critical_region::interrupt_disable_count().load(std::memory_order_seq_cst);
  return count == 0 ? kMsrInterruptEnable : 0u;
}

// mtmsrd that clears the enable bit: enters the region. Pairs with WriteMachineStateRestore on the
// same thread.
inline void WriteMachineStateDisable(PPCContext& ctx, uint64_t source) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  detail::UpdateMsrImage(ctx, source);
  thread::global_critical_region::mutex().lock();
  thread::global_critical_region::interrupt_disable_count().fetch_add(1, std::memory_order_seq_cst);
}

// mtmsrd that restores the saved state: leaves the region.
inline void WriteMachineStateRestore(PPCContext& ctx, uint64_t source) {
  std::atomic_thread_fence(std::memory_order_seq_cst);
  detail::UpdateMsrImage(ctx, source);
  thread::global_critical_region::interrupt_disable_count().fetch_sub(1, std::memory_order_seq_cst);
  thread::global_critical_region::mutex().unlock();
}

// lwarx, ldarx: the raw word (guest byte order) becomes the reservation; the result is the value.
// The address must be aligned to the access size, as the instructions require.
inline uint32_t LoadAndReserve32(PPCContext& ctx, uint8_t* base, uint32_t address) {
  return detail::LoadAndReserve<uint32_t>(ctx, base, address);
}
inline uint64_t LoadAndReserve64(PPCContext& ctx, uint8_t* base, uint32_t address) {
  return detail::LoadAndReserve<uint64_t>(ctx, base, address);
}

// stwcx., stdcx.: stores the value only if memory still holds the reservation. CR0.eq tells
// whether it did (lt and gt clear, so from XER); the result says the same.
inline bool StoreConditional32(PPCContext& ctx, uint8_t* base, uint32_t address, uint32_t value) {
  return detail::StoreConditional<uint32_t>(ctx, base, address, value);
}
inline bool StoreConditional64(PPCContext& ctx, uint8_t* base, uint32_t address, uint64_t value) {
  return detail::StoreConditional<uint64_t>(ctx, base, address, value);
}

}  // namespace vdk::ppc

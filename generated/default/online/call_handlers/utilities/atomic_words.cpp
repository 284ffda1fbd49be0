// Atomic word operations on guest memory and the counted objects' reference pair.
#include "online/call_handlers/utilities/atomic_words.h"

#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdk/ppc/memory.h>

namespace tavo::online::call_handlers {
namespace {

// Performs atomic steps on guest words in place, swapping bytes on the way in and out because the
// words are big-endian while the arithmetic runs in host order. Adding and subtracting go through
// a compare-exchange loop, since a carry cannot travel correctly through swapped bytes; exchange
// and compare-exchange need just one host operation. The reference pair at the end applies these
// steps to an object's count word, and the release that brings the count to 0 calls the object's
// destruction method.
std::atomic_ref<uint32_t> WordAt(uint32_t address) {
  return std::atomic_ref<uint32_t>(
      *reinterpret_cast<uint32_t*>(vdk::mem::Host(vdk::guest::Base(), address)));
}

// word = step(old) as one atomic step; returns old (host order).
template <typename Step>
uint32_t Update(uint32_t address, Step step) {
  std::atomic_ref<uint32_t> word = WordAt(address);
  uint32_t raw = word.load(std::memory_order_seq_cst);
  uint32_t before;
  do {
    // A failed exchange reloads `raw` with the word's current value, so `before` is recomputed on
    // each pass. `step` can therefore run several times and must have no side effects.
    before = vdk::mem::ByteSwap(raw);
  } while (!word.compare_exchange_weak(raw, vdk::mem::ByteSwap(step(before)),
                                       std::memory_order_seq_cst, std::memory_order_seq_cst));
  return before;
}

}  // namespace

int32_t AtomicIncrementWord(uint32_t word) {
  vdk::guest::Enter<"AtomicIncrementWord">();
  // Update returns the old value, so the step is repeated on it to give the new one. The sum is
  // unsigned and wraps: 0x7FFFFFFF becomes 0x80000000, returned as the lowest int32_t.
  return static_cast<int32_t>(Update(word, [](uint32_t v) { return v + 1; }) + 1);
}

int32_t AtomicDecrementWord(uint32_t word) {
  vdk::guest::Enter<"AtomicDecrementWord">();
  return static_cast<int32_t>(Update(word, [](uint32_t v) { return v - 1; }) - 1);
}

int32_t AtomicCompareExchangeWord(uint32_t word, int32_t expected, int32_t desired) {
  vdk::guest::Enter<"AtomicCompareExchangeWord">();
  uint32_t raw = vdk::mem::ByteSwap(static_cast<uint32_t>(expected));
  // The strong form never fails spuriously. A weak one could return `expected` without having
  // stored, which callers comparing the result with `expected` would take for success.
  WordAt(word).compare_exchange_strong(raw, vdk::mem::ByteSwap(static_cast<uint32_t>(desired)),
                                       std::memory_order_seq_cst, std::memory_order_seq_cst);
  // On success `raw` still holds the expected value, on failure the value found.
  return static_cast<int32_t>(vdk::mem::ByteSwap(raw));
}

uint32_t AtomicExchangeWord(uint32_t word, uint32_t value) {
  vdk::guest::Enter<"AtomicExchangeWord">();
  return vdk::mem::ByteSwap(
      WordAt(word).exchange(vdk::mem::ByteSwap(value), std::memory_order_seq_cst));
}

int32_t AtomicReadWord(uint32_t word) {
  return static_cast<int32_t>(vdk::mem::ByteSwap(WordAt(word).load(std::memory_order_seq_cst)));
}

uint32_t CountedAddRef(uint32_t object) {
  vdk::guest::Enter<"CountedAddRef">();
  AtomicIncrementWord(object + kCountedObjectCountOffset);
  return object;
}

void CountedRelease(uint32_t object) {
  vdk::guest::Enter<"CountedRelease">();
  // The test uses the value this decrement produced, not a second read, so two threads releasing
  // together cannot both see 0.
  if (AtomicDecrementWord(object + kCountedObjectCountOffset) != 0) return;
  vdk::guest::CallMethod<void(uint32_t)>(kCountedSelfDestroySlot, object);
}

}  // namespace tavo::online::call_handlers

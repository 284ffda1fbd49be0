// Atomic accesses of 32-bit big-endian guest words, for words two guest threads share without a
// lock (a mailbox one thread posts to and another takes from). The word must be 4-byte aligned
// (checked); its value reads and writes in guest byte order, as a plain field access does.
//
//   vdk::guest::StoreRelease(words->argument, value);  // everything before it is visible ...
//   vdk::guest::StoreRelease(words->command, 3);
//   if (vdk::guest::LoadAcquire(words->command) == 3) use(words->argument);  // ... after it
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <vdk/guest/be.h>
#include <vdk/ppc/memory.h>

namespace vdk::guest {

namespace detail {
template <typename Word>
inline std::atomic_ref<uint32_t> AtomicWord(Word& word) {
  static_assert(sizeof(Word) == 4, "a 32-bit word");
  auto* raw = reinterpret_cast<uint32_t*>(&word);
  if ((reinterpret_cast<uintptr_t>(raw) & 3) != 0) std::abort();  // a misaligned shared word
  return std::atomic_ref<uint32_t>(*raw);
}
}  // namespace detail

// Reads the word; later reads and writes of this thread are not moved before it.
template <typename T>
inline T LoadAcquire(be<T>& word) {
  static_assert(sizeof(T) == 4);
  const uint32_t value = mem::ByteSwap(detail::AtomicWord(word).load(std::memory_order_acquire));
  return static_cast<T>(value);
}

// Writes the word; earlier reads and writes of this thread are visible to a thread that reads the
// value with LoadAcquire.
template <typename T>
inline void StoreRelease(be<T>& word, T value) {
  static_assert(sizeof(T) == 4);
  detail::AtomicWord(word).store(mem::ByteSwap(static_cast<uint32_t>(value)),
                                 std::memory_order_release);
}

}  // namespace vdk::guest

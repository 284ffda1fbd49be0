// Atomic read-modify-write of 32-bit guest words (big-endian, 4-aligned), sequentially consistent,
// wrapping in 32 bits, safe from any thread without a framework lock; and the reference-count pair
// of the small counted objects (their class, then their count word at +4) whose self-destruction
// is their second method (slot 1, no arguments besides the object), unlike RefCountedAddRef and
// RefCountedRelease (foundation/objects/ref_counted.h), which destroy through slot 0.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The word's new value (old + 1, old - 1).
int32_t AtomicIncrementWord(uint32_t word);
int32_t AtomicDecrementWord(uint32_t word);
// Stores `desired` only when the word holds `expected`; returns the value it held.
int32_t AtomicCompareExchangeWord(uint32_t word, int32_t expected, int32_t desired);
// Stores `value` and returns the value it replaced, as one step.
uint32_t AtomicExchangeWord(uint32_t word, uint32_t value);
// The word's value, read as one atomic step (a word other threads change at once).
int32_t AtomicReadWord(uint32_t word);

// The object's count raised by one; returns the object.
uint32_t CountedAddRef(uint32_t object);
// The count lowered by one; exactly when the decrement itself produced 0, the object's slot 1
// (its self-destruction) on this thread.
void CountedRelease(uint32_t object);

// The count word of a counted object.
inline constexpr uint32_t kCountedObjectCountOffset = 4;
// The slot of its self-destruction.
inline constexpr uint32_t kCountedSelfDestroySlot = 1;

}  // namespace tavo::online::call_handlers

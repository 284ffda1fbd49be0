// Members of the framework's objects that keep counts in their first words: the counter word
// (+4) and the second (+8), the 16-bit sequence (+4) and the 64-bit deadline (+8).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// On the counter word (+4): +1, -1 (wrapping), == 0, != 0; the second counter word (+8) + 1.
void CounterWordIncrement(uint32_t object);
void CounterWordDecrement(uint32_t object);
bool CounterWordIsZero(uint32_t object);
bool CounterWordIsNonZero(uint32_t object);
void SecondCounterWordIncrement(uint32_t object);
// a and b into the object's words 1 and 2 (+4, +8).
void StoreTwoWords(uint32_t object, uint32_t a, uint32_t b);
// The 16-bit counter (+4): + 1 wrapping at 65536, and its value.
void SequenceIncrement16(uint32_t object);
uint16_t SequenceGet16(uint32_t object);
// The object's 64-bit deadline (+8) < t, unsigned.
bool DeadlineBefore(uint32_t object, uint64_t t);

}  // namespace tavo::online::foundation

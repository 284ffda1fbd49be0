// The counter words, the 16-bit sequence and the deadline test.
#include "online/foundation/classes/counters.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Reads, changes and compares counts kept at fixed offsets in guest objects, through big-endian
// references, so the caller must pass an object whose layout has the field the function touches.
vdk::be_u32& CounterWord(uint32_t object) {
  return At<vdk::be_u32>(object + 4);
}

}  // namespace

void CounterWordIncrement(uint32_t object) {
  CounterWord(object) = CounterWord(object) + 1u;
}
void CounterWordDecrement(uint32_t object) {
  // At 0 the word wraps to 0xFFFFFFFF, and CounterWordIsNonZero then answers true.
  CounterWord(object) = CounterWord(object) - 1u;
}
bool CounterWordIsZero(uint32_t object) {
  return CounterWord(object) == 0u;
}
bool CounterWordIsNonZero(uint32_t object) {
  return CounterWord(object) != 0u;
}
void SecondCounterWordIncrement(uint32_t object) {
  vdk::be_u32& word = At<vdk::be_u32>(object + 8);
  word = word + 1u;
}

void StoreTwoWords(uint32_t object, uint32_t a, uint32_t b) {
  At<vdk::be_u32>(object + 4) = a;
  At<vdk::be_u32>(object + 8) = b;
}

void SequenceIncrement16(uint32_t object) {
  vdk::be_u16& counter = At<vdk::be_u16>(object + 4);
  // The addition is done as int, so the cast brings 65536 back to 0.
  counter = static_cast<uint16_t>(counter + 1);
}
uint16_t SequenceGet16(uint32_t object) {
  return At<vdk::be_u16>(object + 4);
}

bool DeadlineBefore(uint32_t object, uint64_t t) {
  // Equal times give false.
  return static_cast<uint64_t>(At<vdk::be_u64>(object + 8)) < t;
}

}  // namespace tavo::online::foundation

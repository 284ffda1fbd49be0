// The value word's arithmetic and comparisons, modulo 2^32.
#include "online/foundation/values/value_word.h"

#include <vdk/guest/guest.h>

namespace tavo::online::foundation {
namespace {

vdk::be_u32& Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

}  // namespace

void ValueWordClear(uint32_t word) {
  Word(word) = 0;
}
void ValueWordSet(uint32_t word, uint32_t value) {
  Word(word) = value;
}
void ValueWordCopy(uint32_t word, uint32_t other) {
  Word(word) = static_cast<uint32_t>(Word(other));
}
uint32_t ValueWordGet(uint32_t word) {
  return Word(word);
}
uint32_t ValueWordAdd(uint32_t word, uint32_t value) {
  const uint32_t updated = Word(word) + value;
  Word(word) = updated;
  return updated;
}
uint32_t ValueWordSubtract(uint32_t word, uint32_t value) {
  const uint32_t updated = Word(word) - value;
  Word(word) = updated;
  return updated;
}
void ValueWordSum(uint32_t result, uint32_t a, uint32_t value) {
  Word(result) = Word(a) + value;
}
void ValueWordDifference(uint32_t result, uint32_t a, uint32_t value) {
  Word(result) = Word(a) - value;
}
uint32_t ValueWordDistance(uint32_t a, uint32_t b) {
  return Word(a) - Word(b);
}
bool ValueWordEquals(uint32_t a, uint32_t b) {
  return Word(a) == static_cast<uint32_t>(Word(b));
}
bool ValueWordDiffers(uint32_t a, uint32_t b) {
  return Word(a) != static_cast<uint32_t>(Word(b));
}

}  // namespace tavo::online::foundation

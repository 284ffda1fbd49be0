// The 16-bit wrapping value's members.
#include "online/foundation/values/value_halfword.h"

#include <vdk/guest/guest.h>

#include "online/foundation/values/values_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Gives a 16-bit number in guest memory the operations of a small value type: clear, set, copy,
// add and compare. Each one that touches the number goes through this accessor, and arithmetic is
// cut back to 16 bits before it is stored.
vdk::be_u16& HalfwordAt(uint32_t v) {
  return At<ValueHalfword>(v).value;
}

}  // namespace

void ValueHalfwordClear(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordClear">();
  HalfwordAt(v) = 0;
}

void ValueHalfwordSet(uint32_t v, uint16_t x) {
  vdk::guest::Enter<"ValueHalfwordSet">();
  HalfwordAt(v) = x;
}

void ValueHalfwordCopy(uint32_t v, uint32_t other) {
  vdk::guest::Enter<"ValueHalfwordCopy">();
  HalfwordAt(v) = static_cast<uint16_t>(HalfwordAt(other));
}

uint32_t ValueHalfwordIncrement(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordIncrement">();
  // The cast wraps 0xFFFF to 0.
  HalfwordAt(v) = static_cast<uint16_t>(HalfwordAt(v) + 1);
  return v;
}

void ValueHalfwordSum(uint32_t out, uint32_t a, uint32_t n) {
  vdk::guest::Enter<"ValueHalfwordSum">();
  // `a` is read before `out` is written, so both may be the same address. Only the low 16 bits of
  // `n` count: 5 plus 0xFFFFFFFF stores 4.
  HalfwordAt(out) = static_cast<uint16_t>(HalfwordAt(a) + n);
}

bool ValueHalfwordEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ValueHalfwordEquals">();
  return HalfwordAt(a) == HalfwordAt(b);
}

bool ValueHalfwordDiffers(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ValueHalfwordDiffers">();
  return HalfwordAt(a) != HalfwordAt(b);
}

uint16_t ValueHalfwordGet(uint32_t v) {
  vdk::guest::Enter<"ValueHalfwordGet">();
  return HalfwordAt(v);
}

void ValueHalfwordDestroy(uint32_t) {
  vdk::guest::Enter<"ValueHalfwordDestroy">();
}

}  // namespace tavo::online::foundation

// The 16-bit wrapping value (values_records.h): the type of the framework's sequence numbers,
// whose wrap-around order is core_runtime::SequenceLess. Records are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void ValueHalfwordClear(uint32_t v);
// v = x. (Two identical members.)
void ValueHalfwordSet(uint32_t v, uint16_t x);
// v = other's value. (Two identical members.)
void ValueHalfwordCopy(uint32_t v, uint32_t other);
// v = v + 1, 0xFFFF becoming 0; returns v.
uint32_t ValueHalfwordIncrement(uint32_t v);
// out = (a + n) modulo 65536.
void ValueHalfwordSum(uint32_t out, uint32_t a, uint32_t n);
bool ValueHalfwordEquals(uint32_t a, uint32_t b);
bool ValueHalfwordDiffers(uint32_t a, uint32_t b);
uint16_t ValueHalfwordGet(uint32_t v);
// The member with an empty body (the destructor).
void ValueHalfwordDestroy(uint32_t v);

}  // namespace tavo::online::foundation

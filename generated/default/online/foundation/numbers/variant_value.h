// Variant values: a tagged eight-byte payload (numbers_records.h) with typed setters
// and getters. The signed and unsigned integer types read interchangeably; a getter of another
// type reads 0. Variants are passed by guest address.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

void VariantInit(uint32_t variant);
void VariantSetInt64(uint32_t variant, int64_t value);
void VariantSetUInt64(uint32_t variant, uint64_t value);
void VariantSetInt32(uint32_t variant, int32_t value);
void VariantSetUInt32(uint32_t variant, uint32_t value);
void VariantSetReal(uint32_t variant, double value);
void VariantSetFlag(uint32_t variant, uint8_t value);
// The eight bytes at `source`, as they are.
void VariantSetValue8(uint32_t variant, uint32_t source);

uint32_t VariantType(uint32_t variant);
uint64_t VariantGetInt64(uint32_t variant);
// VariantGetUInt64 is VariantGetInt64 (one routine in the image under both names).
inline uint64_t VariantGetUInt64(uint32_t variant) {
  return VariantGetInt64(variant);
}
uint32_t VariantGetInt32(uint32_t variant);
inline uint32_t VariantGetUInt32(uint32_t variant) {
  return VariantGetInt32(variant);
}
double VariantGetReal(uint32_t variant);
uint8_t VariantGetFlag(uint32_t variant);
// The eight bytes to `output` when the type is 5, else 0 there.
void VariantGetValue8(uint32_t output, uint32_t variant);

}  // namespace tavo::online::foundation

// The word-variant record's field accessors (WordVariantRecord, client_proxies_value_records.h;
// its construction and destruction are word_records.h's: ConstructWordVariantRecord also serves
// as ConstructFinalWordVariantRecord, the record having one class). Addresses are guest
// addresses; a `variant` is a foundation::Variant.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

uint32_t WordVariantKey(uint32_t record);
// key = the word at `source`.
void SetWordVariantKeyFrom(uint32_t record, uint32_t source);
// `out` (unconstructed) = a copy of the value: a new Variant, then VariantAssign (a string in a
// block of its own). Returns `out`.
uint32_t WordVariantValue(uint32_t out, uint32_t record);
// VariantAssign(value, the Variant at `variant`).
void SetWordVariantValue(uint32_t record, uint32_t variant);

}  // namespace tavo::online::client_proxies

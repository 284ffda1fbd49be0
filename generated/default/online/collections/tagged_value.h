// The tagged value (foundation::Variant of foundation/numbers/numbers_records.h): a 64-bit value
// and its tag, 1 and 6 integers, 2 a real number, 3 a boolean byte (the value's first byte), 4 a
// FrameworkString the variant owns (the value's first word, possibly null), 5 a packed date-time.
// Its copy, comparisons, string read-out and destructor. The setters are foundation's
// (numbers/variant_value.h), the constructor from a C text strings::VariantFromCString.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// result (unconstructed) = a copy of the variant's string when the tag is 4 (null for a null
// string), else a copy of the framework's empty text (a one-byte block). Returns result.
uint32_t VariantGetString(uint32_t result, uint32_t variant);
// destination = source: the tag, then the value by the tag (the integer, the real, the boolean
// byte, a copy of the string in a block of its own, the date-time); another tag leaves the value
// field as it was. A string the destination held is freed after the copy is made, so a source
// that shares it is still read whole. Assigning a variant to itself changes nothing. Returns the
// destination.
uint32_t VariantAssign(uint32_t destination, uint32_t source);
// The same tag (1 to 6) and the same value: integers and date-times by their bits, reals by
// floating-point equality (NaN equals nothing, +0 equals -0), booleans by their byte, strings by
// their bytes with null as the empty text. Tag 0 and tags above 6 are never equal.
bool VariantEquals(uint32_t a, uint32_t b);
bool VariantNotEquals(uint32_t a, uint32_t b);
// Frees the string's block (category 9) when the tag is 4 and the string is not null; nothing else
// changes.
void VariantDestroy(uint32_t variant);

}  // namespace tavo::online::collections

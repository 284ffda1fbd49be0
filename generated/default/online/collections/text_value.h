// TextValue (collections_objects_records.h): a polymorphic holder of a text and a word that no
// copy carries over; the held-text read shared with other text-holding objects, and the 8-bit
// sum of a text's characters.
#pragma once

#include <cstdint>

namespace tavo::online::collections {

// Slot 0: the deleting destructor.
uint32_t TextValueTable();
// The text a copy of the characters of the FrameworkString at `string` (a null string gives a
// null text), extra 0. Returns the object.
uint32_t TextValueInit(uint32_t object, uint32_t string);
// The copy constructor: the text a copy of the other's, extra 0 (not copied). Returns the object.
uint32_t TextValueCopy(uint32_t object, uint32_t other);
// The text assigned from the other's (nothing when both hold the same characters), extra 0.
// Returns the object.
uint32_t TextValueAssign(uint32_t object, uint32_t other);
// The text's block freed; the object becomes its data-less base (foundation's TableOnlyObject).
void TextValueDestroy(uint32_t object);
uint32_t TextValueDelete(uint32_t object, uint32_t flags);

// `result` (a FrameworkString) a new copy of the text that follows the class identity of a
// text-holding object. Returns `result`.
uint32_t GetHeldText(uint32_t result, uint32_t object);

// The sum modulo 256 of the character codes (unsigned bytes) of the FrameworkString at `string`,
// taken from a temporary copy, written to the byte at `out`. A null or empty text gives 0.
void StringByteSum(uint32_t out, uint32_t string);

}  // namespace tavo::online::collections

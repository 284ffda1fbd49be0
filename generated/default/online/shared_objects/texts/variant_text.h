// The tagged value's copy constructor and its text form (collections/tagged_value.h holds its
// assignment, comparisons and destructor).
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// dst's tag set to 0 (nothing for the assignment to free), then VariantAssign(dst, src). Returns
// dst.
uint32_t VariantCopyInit(uint32_t dst, uint32_t src);

// Appends the variant's value by its tag: 1 the builder's 64-bit plain form B (unsigned decimal),
// 2 the real form, 3 the boolean (a word while the builder's booleans-as-words switch is on, else
// its byte as a number), 4 the string's text (through a copy, freed after), 5 the date-time text
// (date_time_text.h), 6 the 64-bit plain form A (signed decimal); tag 0 and tags above 6 append
// nothing. Returns the builder.
uint32_t TextBuilderAppendVariant(uint32_t builder, uint32_t variant);

}  // namespace tavo::online::shared_objects

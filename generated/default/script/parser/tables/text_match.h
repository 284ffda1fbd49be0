// Matching names against texts and patterns, ignoring the case of A to Z only (bytes from 128 up
// must be equal): name equality, containment, and the NameMatchMode selector of the parser's
// delete-by-pattern operations.
#pragma once

#include <cstdint>

namespace tavo::script::parser {

// NameMatchMode: which names a delete-by-pattern operation selects; other values select none.
inline constexpr uint8_t kMatchEqual = 0;        // the name equals the pattern
inline constexpr uint8_t kMatchContains = 1;     // the name contains the pattern
inline constexpr uint8_t kMatchNotContains = 2;  // the name does not contain the pattern

// Both zero-terminated guest texts equal, ignoring the case of A to Z.
bool NamesEqualIgnoringCase(uint32_t a, uint32_t b);
// Non-zero (the guest address in text where pattern first occurs) when text contains pattern
// as consecutive characters ignoring the case of A to Z; 0 otherwise. An empty pattern is
// contained in every text.
uint32_t ContainsTextIgnoringCase(uint32_t text, uint32_t pattern);
// Whether mode selects name for pattern.
bool NameMatchSelects(uint32_t name, uint32_t pattern, uint8_t mode);

}  // namespace tavo::script::parser

// The typed instruction handlers (moves, constants, arithmetic, compound assignment, comparisons,
// logic and conversions): what the other handler families share with them.
#pragma once

#include <cstdint>

namespace tavo::sound::script {

// Compares two zero-terminated guest texts as unsigned bytes, from the first character until two
// differ or the first ends: the difference of the last two compared (negative: first sorts
// before second). No case folding. Texts equal over their first kMaxComparedTextLength bytes
// compare equal (a text with no terminator cannot make the comparison run away).
inline constexpr uint32_t kMaxComparedTextLength = 1u << 20;
int32_t CompareScriptTexts(uint32_t first, uint32_t second);

}  // namespace tavo::sound::script

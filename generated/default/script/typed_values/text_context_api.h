// The text context a text operation runs with: 64 bytes of words, all 0 but the operation's
// routine and the character search it uses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::typed_values {

inline constexpr uint32_t kTextContextSize = 64;
// The word offsets the initialiser fills.
inline constexpr uint32_t kTextContextOperation = 4;
inline constexpr uint32_t kTextContextCharacterSearch = 24;
// The text operation the context's +4 word names.
inline constexpr uint32_t kTextOperationRoutine = 0x82251330;

// Fills the 64 bytes at context: every word 0, then +4 = kTextOperationRoutine and +24 = the C
// runtime's strchr (its entry of our own, vdk::own::kCrtRoutines).
inline constexpr vdk::guest::Entry<0x822513D8, void(uint32_t context)> kInitTextContext;

}  // namespace tavo::script::typed_values

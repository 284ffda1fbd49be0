// The roots of the typed values: the two-word value (the value types' base), the one-word value
// (the plain values' base) and a third two-word record class. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::values {

// The value types' base: a kind word (0 built-in, 3 named, 4 sound id) and a name text.
struct TwoWordValue {
  vdk::be_u32 table;
  vdk::be_u32 first;   // the value word: a value type's kind
  vdk::be_u32 second;  // a value type's name text
};
VDK_RECORD_SIZE(TwoWordValue, 12);
VDK_RECORD_OFFSET(TwoWordValue, first, 4);
VDK_RECORD_OFFSET(TwoWordValue, second, 8);

// The plain values' base: the value type that made the value.
struct OneWordValue {
  vdk::be_u32 table;
  vdk::be_u32 word;  // the value word: a plain value's value type
};
VDK_RECORD_SIZE(OneWordValue, 8);
VDK_RECORD_OFFSET(OneWordValue, word, 4);

// A 12-byte pair holder with a class of its own; nothing in the engine uses it yet.
struct TwoWordRecord {
  vdk::be_u32 table;
  vdk::be_u32 a;
  vdk::be_u32 b;
};
VDK_RECORD_SIZE(TwoWordRecord, 12);
VDK_RECORD_OFFSET(TwoWordRecord, a, 4);
VDK_RECORD_OFFSET(TwoWordRecord, b, 8);

// The roots' method tables in the image.
inline constexpr uint32_t kTwoWordValueTable = 0x8200D7C8;
inline constexpr uint32_t kOneWordValueTable = 0x8200D7E0;

// ---- This folder's placed block (the image does not reveal where these live).
inline constexpr uint32_t kValueObjectGlobals = placed::kSoundValueObjectGlobals.first;
// The pair holder's method table: no operation of it is known, so its slots stay empty.
inline constexpr uint32_t kTwoWordRecordTable = kValueObjectGlobals + 0x60;
inline constexpr uint32_t kTwoWordRecordTableBytes = 16;
static_assert(0x60 + kTwoWordRecordTableBytes <= placed::kSoundValueObjectGlobals.size);

}  // namespace tavo::sound::values

// The roots of the typed values: the two-word value (the value types' base), the one-word value
// (the plain values' base) and a third two-word record class. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::values {

// The root of the value types (the two-word value): a kind word (0 built-in, 3 named, 4 sound
// id) and the type's name text. also: TwoWordValue
struct SoundValueType {
  vdk::be_u32 vtable;
  vdk::be_u32 kind;  // the first word, the one GetValueWord reads
  vdk::be_u32 name;  // the second word
};
VDK_RECORD_SIZE(SoundValueType, 12);
VDK_RECORD_OFFSET(SoundValueType, kind, 4);
VDK_RECORD_OFFSET(SoundValueType, name, 8);

// The root of the plain values (the one-word value): the value type that made the value.
// also: OneWordValue
struct SoundValue {
  vdk::be_u32 vtable;
  vdk::be_u32 type;  // the value word
};
VDK_RECORD_SIZE(SoundValue, 8);
VDK_RECORD_OFFSET(SoundValue, type, 4);

// A 12-byte pair holder with a class of its own; nothing in the engine uses it yet.
struct TwoWordRecord {
  vdk::be_u32 vtable;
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

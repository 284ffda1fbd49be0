// The typed values: value types (one static object per kind), plain values and typed parameters,
// their method slots and the globals of the value types. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/values/value_roots_records.h"

namespace tavo::sound::values {

// Kind words of a value type (its word at +4).
inline constexpr uint32_t kValueKindBuiltin = 0;
inline constexpr uint32_t kValueKindNamed = 3;
inline constexpr uint32_t kValueKindSoundId = 4;

// Type codes of the built-in value types (their word at +12).
inline constexpr uint32_t kValueCodeInt = 0;
inline constexpr uint32_t kValueCodeFloat = 1;
inline constexpr uint32_t kValueCodeString = 2;
inline constexpr uint32_t kValueCodeBool = 3;
inline constexpr uint32_t kValueCodeByte = 4;
inline constexpr uint32_t kValueCodeCount = 5;

// Every value type is a two-word value (method table, kind word, name text); every plain value
// a one-word value (method table, the value type that made it).

// A built-in value type (kind 0) adds its type code.
struct BuiltinValueType {
  SoundValueType base;
  vdk::be_u32 code;
};
VDK_RECORD_SIZE(BuiltinValueType, 16);
VDK_RECORD_OFFSET(BuiltinValueType, code, 12);

// The 8-bit and truth values: one byte (truth: 0 false, otherwise true).
struct ByteValue {
  SoundValue base;
  vdk::be_u8 value;
  vdk::Pad<3> unused_9;
};
VDK_RECORD_SIZE(ByteValue, 12);
VDK_RECORD_OFFSET(ByteValue, value, 8);

// The integer value.
struct IntValue {
  SoundValue base;
  vdk::be_s32 value;
};
VDK_RECORD_SIZE(IntValue, 12);
VDK_RECORD_OFFSET(IntValue, value, 8);

// The string value: an owned SoundString (or the shared empty buffer).
struct StringValue {
  SoundValue base;
  framework::SoundString value;
};
VDK_RECORD_SIZE(StringValue, 12);
VDK_RECORD_OFFSET(StringValue, value, 8);

// The sound-id value and the handle value (the referenced object's id): a 64-bit id.
struct IdValue {
  SoundValue base;
  framework::SoundId id;
};
VDK_RECORD_SIZE(IdValue, 16);
VDK_RECORD_OFFSET(IdValue, id, 8);

// The typed parameters are the parameter base (32 bytes, value at +28): a byte at +28 for the
// 8-bit and truth kinds, a 32-bit word for integers, a SoundString for strings, a handle for the
// handle kind. Only the sound-id parameter is larger: its id takes +28 and +32.
inline constexpr uint32_t kParameterValueOffset = 28;
struct SoundIdParameter {
  vdk::Pad<28> base;  // the parameter base up to its value
  framework::SoundId id;
};
VDK_RECORD_SIZE(SoundIdParameter, 36);
VDK_RECORD_OFFSET(SoundIdParameter, id, 28);

// ---- Method slots of a value type (the order the image's float type table follows: its
// operations lie in this order in the code). Slots 1 (WriteValue), 2 (ReadValue) and 5
// (WriteTypeTag) are the roots' (value_roots_api.h).
// Slot 0: a new plain value of the type, its value not yet set; 0 when allocation fails.
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t type)> kValueTypeNewValue;
// Slot 3: a new parameter named by the text, set from the initial plain value (or 0).
inline constexpr vdk::guest::Method<3, uint32_t(uint32_t type, uint32_t name, uint32_t initial)>
    kValueTypeNewParameter;
// Slot 4: the parameter's value as a payload, without a tag.
inline constexpr vdk::guest::Method<4, void(uint32_t type, uint32_t parameter, uint32_t stream)>
    kValueTypeWriteParameter;
// Slot 6: a new plain value holding the kind's default; 0 when allocation fails.
inline constexpr vdk::guest::Method<6, uint32_t(uint32_t type)> kValueTypeNewDefaultValue;
// Slot 7, named types only: the deleting destructor (bit 0 of the flags frees the type).
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t type, uint32_t flags)> kValueTypeDelete;
inline constexpr uint32_t kValueTypeSlotCount = 8;

// Method slots of plain values and parameters: slot 0 the deleting destructor. Plain values
// forward slot 1 (write) and slot 2 (read the payload) to their type with (value, stream).
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)>
    kValueObjectDelete;
inline constexpr vdk::guest::Method<1, void(uint32_t value, uint32_t stream)> kSoundValueWrite;
inline constexpr vdk::guest::Method<2, void(uint32_t value, uint32_t stream)> kSoundValueRead;
inline constexpr uint32_t kSoundValueSlotCount = 3;

// ---- The value types' globals, in the block placed for them.
inline constexpr uint32_t kValueTypeGlobals = placed::kSoundValueTypeGlobals.first;
// The kinds whose value type, plain value and parameter classes live here, in table order.
enum class ValueKind : uint32_t { kByte, kBool, kString, kInt, kSoundId, kNamed, kCount };
inline constexpr uint32_t kValueKindTableCount = static_cast<uint32_t>(ValueKind::kCount);
// The static value type objects of the five kinds with one instance (16 bytes each).
inline constexpr uint32_t kValueTypeObjects = kValueTypeGlobals;
// Their guard words (bit 0: built), one per kind.
inline constexpr uint32_t kValueTypeGuards = kValueTypeGlobals + 0x50;
// The named type registry's guard word and the registry (a SoundTree: head, flag, count).
inline constexpr vdk::GuestPtr<vdk::be_u32> kNamedValueTypeRegistryGuard{kValueTypeGlobals + 0x68};
inline constexpr uint32_t kNamedValueTypeRegistry = kValueTypeGlobals + 0x70;
// Method tables: per kind one value type table (8 slots), one plain value table (3 slots, 16
// bytes) and one parameter table (1 slot, 16 bytes).
inline constexpr uint32_t kValueTypeTables = kValueTypeGlobals + 0x80;
inline constexpr uint32_t kSoundValueTables = kValueTypeTables + 32 * kValueKindTableCount;
inline constexpr uint32_t kParameterTables = kSoundValueTables + 16 * kValueKindTableCount;
// The types' constant name texts (16 bytes each) and the engine's constant empty text.
inline constexpr uint32_t kValueTypeNames = kParameterTables + 16 * kValueKindTableCount;
inline constexpr uint32_t kValueEmptyText = kValueTypeNames + 16 * kValueKindTableCount;
static_assert(kValueEmptyText + 4 <=
              placed::kSoundValueTypeGlobals.first + placed::kSoundValueTypeGlobals.size);

constexpr uint32_t ValueTypeObject(ValueKind kind) {
  return kValueTypeObjects + 16 * static_cast<uint32_t>(kind);
}
constexpr uint32_t ValueTypeGuard(ValueKind kind) {
  return kValueTypeGuards + 4 * static_cast<uint32_t>(kind);
}
constexpr uint32_t ValueTypeTable(ValueKind kind) {
  return kValueTypeTables + 32 * static_cast<uint32_t>(kind);
}
constexpr uint32_t SoundValueTable(ValueKind kind) {
  return kSoundValueTables + 16 * static_cast<uint32_t>(kind);
}
constexpr uint32_t ParameterTable(ValueKind kind) {
  return kParameterTables + 16 * static_cast<uint32_t>(kind);
}
constexpr uint32_t ValueTypeName(ValueKind kind) {
  return kValueTypeNames + 16 * static_cast<uint32_t>(kind);
}
static_assert(ValueTypeGuard(ValueKind::kNamed) < kNamedValueTypeRegistryGuard.address());

}  // namespace tavo::sound::values

// The value types of the 8-bit, truth and string kinds: one static type object per kind that
// makes plain values and typed parameters and moves them through sound streams; the method
// entries every value type kind of this folder has at addresses of our own.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/values/value_types_records.h"

namespace tavo::sound::values {

// ---- Method entries at addresses of our own (the value types', plain values' and parameters'
// method tables hold them). Index in kValueTypeMethods -> function:
//   0-5 byte type, 6-11 truth type, 12-17 string type, 18-23 integer type (each: NewValue,
//   WriteValue, ReadValue, NewParameter, WriteParameter, NewDefaultValue);
//   24-28 sound-id type (NewValue, WriteValue, ReadValue, NewParameter, WriteParameter);
//   29-35 named type (NewValue, WriteValue, ReadValue, NewParameter, WriteParameter,
//   WriteTypeTag, Delete);
//   36-41 plain value deletes (byte, truth, string, integer, sound id, handle);
//   42-47 parameter deletes (byte, truth, string, integer, sound id, handle);
//   48 the named type registry's exit routine; 49-53 the exit routines of the byte, truth,
//   string, integer and sound-id types.
inline constexpr vdk::own::Block kValueTypeMethods = vdk::own::kSoundValueTypeMethods;
inline constexpr uint32_t kValueTypeMethodsUsed = 54;
static_assert(kValueTypeMethodsUsed <= kValueTypeMethods.count);

using NewValueSignature = uint32_t(uint32_t type);
using ValueStreamSignature = void(uint32_t type, uint32_t value, uint32_t stream);
using NewParameterSignature = uint32_t(uint32_t type, uint32_t name, uint32_t initial);
using DeleteSignature = uint32_t(uint32_t object, uint32_t flags);

inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(0), NewValueSignature>
    kByteValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(1), ValueStreamSignature>
    kByteValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(2), ValueStreamSignature>
    kByteValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(3), NewParameterSignature>
    kByteValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(4), ValueStreamSignature>
    kByteValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(5), NewValueSignature>
    kByteValueTypeNewDefaultValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(6), NewValueSignature>
    kBoolValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(7), ValueStreamSignature>
    kBoolValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(8), ValueStreamSignature>
    kBoolValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(9), NewParameterSignature>
    kBoolValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(10), ValueStreamSignature>
    kBoolValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(11), NewValueSignature>
    kBoolValueTypeNewDefaultValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(12), NewValueSignature>
    kStringValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(13), ValueStreamSignature>
    kStringValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(14), ValueStreamSignature>
    kStringValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(15), NewParameterSignature>
    kStringValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(16), ValueStreamSignature>
    kStringValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(17), NewValueSignature>
    kStringValueTypeNewDefaultValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(36), DeleteSignature> kByteValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(37), DeleteSignature> kBoolValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(38), DeleteSignature>
    kStringValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(42), DeleteSignature>
    kByteParameterDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(43), DeleteSignature>
    kBoolParameterDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(44), DeleteSignature>
    kStringParameterDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(49), void()> kByteValueTypeAtExit;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(50), void()> kBoolValueTypeAtExit;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(51), void()> kStringValueTypeAtExit;

// ---- The 8-bit kind (type code 4; default 120; payload one raw byte). Its type methods, plain
// value and parameter deletes are reached through the entries above.
uint32_t GetByteValueType();
void ByteValueTypeAtExit();
// The plain value's byte; the truth kind's plain values have the same layout.
// also: BoolValueGet, BoolValueSet
uint8_t ByteValueGet(uint32_t value);
void ByteValueSet(uint32_t value, uint8_t byte);
// Tells the listeners of the read, then the address of the byte (+28).
// also: ByteParameterGetValuePtrB
uint32_t ByteParameterGetValuePtr(uint32_t parameter);
// Stores the byte, then tells the listeners of the change. also: ByteParameterSetB
void ByteParameterSet(uint32_t parameter, uint8_t byte);
// Parameter construction: the base with the name, then the kind's method table.
uint32_t ByteParameterConstruct(uint32_t parameter, uint32_t name);
// One raw byte through the stream's read slot (a short read gives 0 and marks the stream).
void StreamReadByte(uint32_t stream, uint32_t destination);

// ---- The truth kind (type code 3; default false; payload one 32-bit word, non-zero is true),
// its type methods and deletes through the entries above.
uint32_t GetBoolValueType();
void BoolValueTypeAtExit();
uint32_t BoolParameterConstruct(uint32_t parameter, uint32_t name);

// ---- The string kind (type code 2; payload a 32-bit length and the characters).
uint32_t GetStringValueType();
void StringValueTypeAtExit();
uint32_t StringValueTypeNewValue(uint32_t type);
uint32_t StringValueTypeNewDefaultValue(uint32_t type);
void StringValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream);
void StringValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream);
uint32_t StringValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial);
void StringValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream);
// Constructs at `place` a copy of the value's string; returns the place.
uint32_t StringValueGetCopy(uint32_t place, uint32_t value);
// The string at `text` is passed by value: the callee takes a copy of its characters and then
// releases its buffer (unless shared).
void StringValueSet(uint32_t value, uint32_t text);
// The same for a parameter, with the change notification between the copy and the release.
void StringParameterSet(uint32_t parameter, uint32_t text);
uint32_t StringValueDelete(uint32_t value, uint32_t flags);
uint32_t StringParameterDelete(uint32_t parameter, uint32_t flags);
// The base with the name, the kind's method table, the shared empty string as the value.
uint32_t StringParameterConstruct(uint32_t parameter, uint32_t name);

// ---- Shared steps of the kinds.
// The address of the engine's constant empty text (a zero byte).
uint32_t ValueEmptyText();
// Writes the method tables and name texts of every kind into guest memory (they live in the
// value types' placed block). Idempotent; the accessors call it on first use.
void InstallValueTypeTables();

}  // namespace tavo::sound::values

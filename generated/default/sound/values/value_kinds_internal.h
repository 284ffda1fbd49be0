// The steps every value kind of this folder shares: first-use construction of the static type
// objects, allocation of plain values and parameters, the parameter accessors' notifications and
// the deleting destructors.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/parameters/sound_parameter_api.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::values::detail {

// Plain value and parameter sizes by kind.
inline constexpr uint32_t kSmallValueSize = 12;   // one word after the base
inline constexpr uint32_t kIdValueSize = 16;      // a 64-bit id after the base
inline constexpr uint32_t kParameterSize = 32;    // the parameter base, value at +28
inline constexpr uint32_t kIdParameterSize = 36;  // the id takes +28 and +32

// Stores the class's method table in the object's first word.
void SetMethodTable(uint32_t object, uint32_t table);
// The kind's static type object, constructed on first use: the guard's bit 0 set, the type part
// built with (kind word, the kind's name text), the type code stored for built-in kinds, the
// kind's method table, the exit routine put on the C runtime's exit list.
uint32_t StaticValueType(ValueKind kind);
// The exit routine's step: only the guard's bit 0 is cleared.
void ClearValueTypeGuard(ValueKind kind);

// A new block of `size` bytes with the one-word base (the type) and the kind's plain value
// table; 0 (logged once per operation) when the allocation fails.
uint32_t NewPlainValue(ValueKind kind, uint32_t type, uint32_t size, const char* operation);
// The parameter base built in the parameter with the name, then the kind's parameter table.
uint32_t ConstructParameter(ValueKind kind, uint32_t parameter, uint32_t name);
// A new block of `size` bytes built with `construct` (a kind's parameter construction) and the
// type stored; 0 (logged once per operation) when the allocation fails.
uint32_t NewParameter(uint32_t type, uint32_t name, uint32_t size,
                      uint32_t (*construct)(uint32_t parameter, uint32_t name),
                      const char* operation);
// The object's memory back to the sound heap when bit 0 of the flags is set; returns the object.
uint32_t FreeWhenFlagged(uint32_t object, uint32_t flags);
// The parameter's listeners told of the read; the address of its value (+28).
uint32_t NotifiedValuePlace(uint32_t parameter);

// ---- The scalar kinds (8-bit, truth, integer): one value held in the plain value's word at +8
// and the parameter's at +28. A kind describes itself with a traits struct:
//   kKind, kDefault, the names its allocation failures are logged under; the indices of its
//   methods in kValueTypeMethods (kFirstMethod: NewValue, WriteValue, ReadValue, NewParameter,
//   WriteParameter, NewDefaultValue in this order; kValueDeleteMethod, kParameterDeleteMethod);
//   Get / Set of a plain value; ReadPayload (stream) -> the value read; WritePayload (stream,
//   value); ParameterGet (parameter, read notification first) / ParameterSet (change notification
//   after storing); ParameterConstruct; ClearParameter (the defined starting value 0).

// The entry of the method at an index of kValueTypeMethods.
template <uint32_t Index, typename Signature>
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(Index), Signature> kKindMethod{};

template <typename Kind>
uint32_t ScalarNewValue(uint32_t type) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 0, NewValueSignature>);
  const uint32_t value = NewPlainValue(Kind::kKind, type, kSmallValueSize, Kind::kNewValueName);
  if (value != 0) Kind::Set(value, 0);
  return value;
}

template <typename Kind>
uint32_t ScalarNewDefaultValue(uint32_t type) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 5, NewValueSignature>);
  const uint32_t value = ScalarNewValue<Kind>(type);
  if (value != 0) Kind::Set(value, Kind::kDefault);
  return value;
}

template <typename Kind>
void ScalarReadValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 2, ValueStreamSignature>);
  (void)type;
  Kind::Set(value, Kind::ReadPayload(stream));
}

template <typename Kind>
void ScalarWriteValue(uint32_t type, uint32_t value, uint32_t stream) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 1, ValueStreamSignature>);
  kValueTypeWriteTypeTagSlot(type, stream);
  Kind::WritePayload(stream, Kind::Get(value));
}

template <typename Kind>
uint32_t ScalarNewParameter(uint32_t type, uint32_t name, uint32_t initial) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 3, NewParameterSignature>);
  const uint32_t parameter =
      NewParameter(type, name, kParameterSize, Kind::ParameterConstruct, Kind::kNewParameterName);
  if (parameter == 0) return 0;
  Kind::ClearParameter(parameter);
  if (initial != 0) Kind::ParameterSet(parameter, Kind::Get(initial));
  return parameter;
}

template <typename Kind>
void ScalarWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream) {
  vdk::guest::Enter(kKindMethod<Kind::kFirstMethod + 4, ValueStreamSignature>);
  (void)type;
  Kind::WritePayload(stream, Kind::ParameterGet(parameter));
}

template <typename Kind>
uint32_t ScalarValueDelete(uint32_t value, uint32_t flags) {
  vdk::guest::Enter(kKindMethod<Kind::kValueDeleteMethod, DeleteSignature>);
  kOneWordValueDestruct(value);
  return FreeWhenFlagged(value, flags);
}

template <typename Kind>
uint32_t ScalarParameterDelete(uint32_t parameter, uint32_t flags) {
  vdk::guest::Enter(kKindMethod<Kind::kParameterDeleteMethod, DeleteSignature>);
  framework::kSoundParameterDestruct(parameter);
  return FreeWhenFlagged(parameter, flags);
}

}  // namespace tavo::sound::values::detail

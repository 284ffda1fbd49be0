// The steps every value kind of this folder shares: first-use construction of the static type
// objects, allocation of plain values and parameters, the parameter accessors' notifications and
// the deleting destructors.
#pragma once

#include <cstdint>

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

}  // namespace tavo::sound::values::detail

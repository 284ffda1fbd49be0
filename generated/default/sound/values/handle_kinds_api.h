// The handle kind: the values and parameters of the named value types. A plain value keeps the
// referenced sound object's 64-bit id (what streams carry), a parameter the object's live
// script handle.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/values/type_registry_api.h"
#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

// Method entries (indices of kValueTypeMethods, listed in value_types_api.h).
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(29), NewValueSignature>
    kNamedValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(30), ValueStreamSignature>
    kNamedValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(31), ValueStreamSignature>
    kNamedValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(32), NewParameterSignature>
    kNamedValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(33), ValueStreamSignature>
    kNamedValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(41), DeleteSignature>
    kHandleValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(47), DeleteSignature>
    kHandleParameterDelete;

// The word written after the id by NamedValueTypeWriteParameter (no reader consumes it).
inline constexpr uint32_t kHandleParameterTrailerWord = 0;

// A new HandleValue holding the invalid id; 0 when allocation fails.
uint32_t NamedValueTypeNewValue(uint32_t type);
// The type tag, then the id's two words.
void NamedValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream);
// The id's two words into the value.
void NamedValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream);
// A new HandleParameter; with an initial HandleValue whose id names a registered object, that
// object's script handle (no listener is told). 0 when allocation fails.
uint32_t NamedValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial);
// The id of the handle's owner (the invalid id for a null handle), then one trailer word.
void NamedValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream);
// The new block given back when the construction cannot complete.
void NamedValueTypeNewValueCleanup(uint32_t block);
void NamedValueTypeNewParameterCleanup(uint32_t block);

uint32_t HandleValueConstruct(uint32_t value, uint32_t type);
void HandleValueDestruct(uint32_t value);
uint32_t HandleValueDelete(uint32_t value, uint32_t flags);
void HandleValueConstructCleanup(uint32_t value);
uint32_t HandleParameterConstruct(uint32_t parameter, uint32_t name);
void HandleParameterDestruct(uint32_t parameter);
uint32_t HandleParameterDelete(uint32_t parameter, uint32_t flags);
// Tells the listeners of the read, then returns the handle.
uint32_t HandleParameterGetValue(uint32_t parameter);
// Stores the handle (even the one already stored), then tells the listeners of the change.
void HandleParameterSet(uint32_t parameter, uint32_t handle);

}  // namespace tavo::sound::values

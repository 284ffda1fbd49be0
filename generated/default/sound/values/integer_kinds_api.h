// The integer kind (built-in type code 0) and the sound-id kind (kind 4, no type code; its
// parameters tell no listeners).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/values/value_types_api.h"

namespace tavo::sound::values {

// Method entries (indices of kValueTypeMethods, listed in value_types_api.h).
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(18), NewValueSignature>
    kIntValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(19), ValueStreamSignature>
    kIntValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(20), ValueStreamSignature>
    kIntValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(21), NewParameterSignature>
    kIntValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(22), ValueStreamSignature>
    kIntValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(23), NewValueSignature>
    kIntValueTypeNewDefaultValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(24), NewValueSignature>
    kSoundIdValueTypeNewValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(25), ValueStreamSignature>
    kSoundIdValueTypeWriteValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(26), ValueStreamSignature>
    kSoundIdValueTypeReadValue;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(27), NewParameterSignature>
    kSoundIdValueTypeNewParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(28), ValueStreamSignature>
    kSoundIdValueTypeWriteParameter;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(39), DeleteSignature> kIntValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(40), DeleteSignature>
    kSoundIdValueDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(45), DeleteSignature>
    kIntParameterDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(46), DeleteSignature>
    kSoundIdParameterDelete;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(52), void()> kIntValueTypeAtExit;
inline constexpr vdk::guest::Entry<kValueTypeMethods.Address(53), void()> kSoundIdValueTypeAtExit;

// ---- The integer kind (default 0; payload one 32-bit word in the serial byte order), its type
// methods and deletes through the entries above.
uint32_t GetIntValueType();
void IntValueTypeAtExit();
int32_t IntValueGet(uint32_t value);
void IntValueSet(uint32_t value, int32_t word);
// Tells the listeners of the read, then the address of the word (+28).
uint32_t IntParameterGetValuePtr(uint32_t parameter);
// Stores the word, then tells the listeners of the change.
void IntParameterSet(uint32_t parameter, int32_t word);
void IntValueDestruct(uint32_t value);
void IntParameterDestruct(uint32_t parameter);
uint32_t IntParameterConstruct(uint32_t parameter, uint32_t name);
// The integer kind's 32-bit stream codec: the same wire form as the stream scalar routines
// (written reversed when the serial mode word is 1, read reversed when the swap flag is set).
void IntStreamWriteWord(uint32_t stream, uint32_t word);
void IntStreamReadWord(uint32_t stream, uint32_t destination);

// ---- The sound-id kind (value and parameter hold a 64-bit id; WriteValue writes the tag only,
// ReadValue reads nothing, WriteParameter writes the two id words).
uint32_t GetSoundIdValueType();
void SoundIdValueTypeAtExit();
uint32_t SoundIdValueTypeNewValue(uint32_t type);
void SoundIdValueTypeReadValue(uint32_t type, uint32_t value, uint32_t stream);
void SoundIdValueTypeWriteValue(uint32_t type, uint32_t value, uint32_t stream);
uint32_t SoundIdValueTypeNewParameter(uint32_t type, uint32_t name, uint32_t initial);
void SoundIdValueTypeWriteParameter(uint32_t type, uint32_t parameter, uint32_t stream);
// The id is left as the allocation left it.
uint32_t SoundIdValueConstruct(uint32_t value, uint32_t type);
void SoundIdValueDestruct(uint32_t value);
uint32_t SoundIdValueGetPtr(uint32_t value);
// Copies the two words of the id at `id` (no notification).
void SoundIdValueSet(uint32_t value, uint32_t id);
uint32_t SoundIdValueDelete(uint32_t value, uint32_t flags);
// The value's construction undone when it cannot complete.
void SoundIdValueConstructCleanup(uint32_t value);
uint32_t SoundIdParameterConstruct(uint32_t parameter, uint32_t name);
void SoundIdParameterDestruct(uint32_t parameter);
// The place of the id; no read notification.
uint32_t SoundIdParameterGetValuePtr(uint32_t parameter);
// Copies the two words of the id at `id`; no change notification.
void SoundIdParameterSet(uint32_t parameter, uint32_t id);
uint32_t SoundIdParameterDelete(uint32_t parameter, uint32_t flags);
void SoundIdParameterConstructCleanup(uint32_t parameter);

}  // namespace tavo::sound::values

// The float value type: the standard type object, float values and named float parameters, and
// how each moves through a sound stream (4 bytes, in the serial configuration's byte order).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

#include "sound/values/float_type_records.h"
#include "sound/values/value_roots_api.h"

namespace tavo::sound::values {

// The standard float type (code 1), built on the first call. also: GetFloatValueType
inline constexpr vdk::guest::Entry<0x8215C1D0, uint32_t()> kGetSoundFloatType;
inline constexpr vdk::guest::Entry<0x8215C180, uint32_t(uint32_t type)>
    kSoundFloatTypeStandardConstruct;
// The two-word base with (0, name), the code at +12, the float type's table.
inline constexpr vdk::guest::Entry<0x8215C088,
                                   uint32_t(uint32_t type, uint32_t code, uint32_t name)>
    kSoundFloatTypeConstruct;
// The same shape under its own table: (0, second) and +12 = first.
inline constexpr vdk::guest::Entry<0x8215BFE8,
                                   uint32_t(uint32_t type, uint32_t first, uint32_t second)>
    kSoundFloatTypeAltConstruct;
// The type tag: the kind word (+4), then the code (+12). also: WriteBuiltinTypeTag
inline constexpr vdk::guest::Entry<0x8215C040, void(uint32_t type, uint32_t stream)>
    kSoundFloatTypeWrite;
// The type's slot 5 (its type tag) with the stream; the value is not used.
inline constexpr vdk::guest::Entry<0x8215C038, void(uint32_t type, uint32_t value, uint32_t stream)>
    kSoundFloatTypeWriteHeader;
// A new float value of this type (its float not set), or 0 when the allocation fails.
inline constexpr vdk::guest::Entry<0x8215C268, uint32_t(uint32_t type)> kSoundFloatTypeNewValue;
// A new value of 0.0, or 0.
inline constexpr vdk::guest::Entry<0x8215C4F0, uint32_t(uint32_t type)>
    kSoundFloatTypeNewDefaultValue;
// The type tag, then the value's float.
inline constexpr vdk::guest::Entry<0x8215C2E8, void(uint32_t type, uint32_t value, uint32_t stream)>
    kSoundFloatTypeWriteValue;
// Reads the float (no type tag) into the value.
inline constexpr vdk::guest::Entry<0x8215C330, void(uint32_t type, uint32_t value, uint32_t stream)>
    kSoundFloatTypeReadValue;
// A new named parameter of this type, set to the initial value's float when one is given
// (listeners told); 0 when the allocation fails.
inline constexpr vdk::guest::Entry<0x8215C378,
                                   uint32_t(uint32_t type, uint32_t name, uint32_t initial)>
    kSoundFloatTypeNewParameter;
// The parameter's float, read through its readers' notification; no type tag.
inline constexpr vdk::guest::Entry<0x8215C410,
                                   void(uint32_t type, uint32_t parameter, uint32_t stream)>
    kSoundFloatTypeWriteParameter;

inline constexpr vdk::guest::Entry<0x8215C0E8, uint32_t(uint32_t value, uint32_t type)>
    kSoundFloatValueConstruct;
inline constexpr vdk::guest::Entry<0x8215C0E0, void(uint32_t value, float number)>
    kSoundFloatValueSet;
inline constexpr vdk::guest::Entry<0x8215C128, float(uint32_t value)> kSoundFloatValueGet;
inline constexpr vdk::guest::Entry<0x8215C170, void(uint32_t value)> kSoundFloatValueDestruct;
inline constexpr vdk::guest::Entry<0x8215C450, uint32_t(uint32_t value, uint32_t flags)>
    kSoundFloatValueDelete;

inline constexpr vdk::guest::Entry<0x8215C130, uint32_t(uint32_t parameter, uint32_t name)>
    kSoundFloatNamedParameterConstruct;
inline constexpr vdk::guest::Entry<0x8215C178, void(uint32_t parameter)>
    kSoundFloatNamedParameterDestruct;
inline constexpr vdk::guest::Entry<0x8215C4A0, uint32_t(uint32_t parameter, uint32_t flags)>
    kSoundFloatNamedParameterDelete;

// The classes' allocation functions (forward to SoundAlloc) and the typed-value classes'
// deallocation function (forwards to SoundFree; the script's typed classes use it too).
inline constexpr vdk::guest::Entry<0x8215BFD8, uint32_t(uint32_t size)> kSoundFloatTypeAlloc;
inline constexpr vdk::guest::Entry<0x8215C0D8, uint32_t(uint32_t size)> kSoundFloatValueAlloc;
inline constexpr vdk::guest::EntrySet<kSoundFloatTypeAlloc, kSoundFloatValueAlloc>
    kSoundFloatClassAllocs;
inline constexpr vdk::guest::Entry<0x8215BFE0, void(uint32_t block)> kSoundTypedObjectFree;

// What the image's tables of the float kind hold, slot by slot, in the order the value types'
// slots are called (for the tests and tools that plant the image's tables).
inline constexpr uint32_t kSoundFloatTypeStandardSlots[] = {
    kSoundFloatTypeNewValue.kAddress,       kSoundFloatTypeWriteValue.kAddress,
    kSoundFloatTypeReadValue.kAddress,      kSoundFloatTypeNewParameter.kAddress,
    kSoundFloatTypeWriteParameter.kAddress, kSoundFloatTypeWrite.kAddress,
    kSoundFloatTypeNewDefaultValue.kAddress};
inline constexpr uint32_t kSoundFloatValueSlots[] = {kSoundFloatValueDelete.kAddress,
                                                     kSoundTypedValueWrite.kAddress,
                                                     kOneWordValueForwardSlot2.kAddress};

}  // namespace tavo::sound::values

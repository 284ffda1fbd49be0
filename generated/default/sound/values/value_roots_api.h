// The roots of the typed values: construction of the two-word and one-word values, their value
// words, and the forwards through which a plain value and a value type reach each other's
// operations.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdkruntime/own_entries.h>

#include "sound/values/value_roots_records.h"

namespace tavo::sound::values {

// The method slots of a value type that the roots call (the other slots are the kinds' choice).
// (type, value, stream): the type tag, then the payload.
inline constexpr vdk::guest::Method<1, void(uint32_t type, uint32_t value, uint32_t stream)>
    kValueTypeWriteValueSlot;
// (type, value, stream): the payload only, into the value.
inline constexpr vdk::guest::Method<2, void(uint32_t type, uint32_t value, uint32_t stream)>
    kValueTypeReadValueSlot;
// (type, stream): the type tag. also: WriteTypeTag
inline constexpr vdk::guest::Method<5, void(uint32_t type, uint32_t stream)>
    kValueTypeWriteTypeTagSlot;

// Stores first at +4, second at +8, then the two-word root's table. For a value type: (kind,
// name text).
inline constexpr vdk::guest::Entry<0x82172208,
                                   void(uint32_t value, uint32_t first, uint32_t second)>
    kTwoWordValueConstruct;
// Calls slot 5 of the object with the argument; the second argument is not passed on. The root
// form of a value type's WriteValue: (type, value, stream) writes the type tag.
inline constexpr vdk::guest::Entry<0x82172230,
                                   void(uint32_t object, uint32_t ignored, uint32_t argument)>
    kCallValueVirtualSlot5;
// Writes the word at +4 with StreamWriteU32 (the stream's byte order).
inline constexpr vdk::guest::Entry<0x82172250, void(uint32_t value, uint32_t stream)>
    kWriteOneWordValue;
// Stores the word at +4, then the one-word root's table.
inline constexpr vdk::guest::Entry<0x82172260, void(uint32_t value, uint32_t word)>
    kOneWordValueConstruct;
// Restores the one-word root's table: the destructor step derived classes chain to.
inline constexpr vdk::guest::Entry<0x82172278, void(uint32_t value)> kOneWordValueDestruct;
// Calls slot 1 of the object in the value word with (that object, value, stream): a plain value
// written through its type. also: OneWordValueForwardSlot1, SoundValueForwardA
inline constexpr vdk::guest::Entry<0x82172288, void(uint32_t value, uint32_t stream)>
    kSoundTypedValueWrite;

// This folder's own-entry block kSoundValueObjectMethods (48 entries), index -> function:
//   0  PlainSoundObjectDelete (plain_sound_object_api.h)
//   1  the plain sound object descriptor's exit routine (plain_sound_object_api.h)
//   2  OneWordValueForwardSlot2
inline constexpr uint32_t kValueObjectMethodsUsed = 3;
inline constexpr vdk::guest::Entry<vdk::own::kSoundValueObjectMethods.Address(2),
                                   void(uint32_t value, uint32_t stream)>
    kOneWordValueForwardSlot2;

// The word at +4 (a value type's kind, a plain value's type).
uint32_t GetValueWord(uint32_t value);
// The word at +8 of a two-word value.
uint32_t GetSecondValueWord(uint32_t value);
// The one-word value's deleting destructor: the destructor step, then SoundFree when bit 0 of
// the flags is set; returns the value.
uint32_t OneWordValueDelete(uint32_t value, uint32_t flags);
// Calls slot 2 of the object in the value word with (that object, value, stream): a plain value
// read through its type; slot 2 of the plain values' method tables. also: SoundValueForwardB
void OneWordValueForwardSlot2(uint32_t value, uint32_t stream);
// The pair holder: its table and both words 0; the setter stores a at +4 and b at +8.
void TwoWordRecordConstruct(uint32_t record);
void TwoWordRecordSet(uint32_t record, uint32_t a, uint32_t b);

}  // namespace tavo::sound::values

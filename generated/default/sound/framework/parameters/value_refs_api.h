// Value references: a boolean read or written through a reference without knowing whether it
// names a plain word or a parameter object.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/parameters/value_refs_records.h"

namespace tavo::sound::framework {

using ValueRefPtr = vdk::GuestPtr<ValueRef>;

// A word reference to the reference's own inline word, which is cleared.
inline constexpr vdk::guest::Entry<0x8215A1C8, void(ValueRefPtr reference)> kInitLocalValueRef;
// A word reference to the given word (the inline word is left as it is).
inline constexpr vdk::guest::Entry<0x8215A1B8, void(ValueRefPtr reference, uint32_t word)>
    kBindValueRefToWord;
// Word: the word := the value's low byte (a whole word store). Parameter: the parameter's
// boolean store. Any other kind: nothing.
inline constexpr vdk::guest::Entry<0x8215A220, void(ValueRefPtr reference, uint32_t value)>
    kSetValueRefBool;
// Word: 1 when the word is nonzero, else 0. Parameter: the parameter's boolean byte after its
// readers were told, 0..255 as it is. Any other kind: 0.
inline constexpr vdk::guest::Entry<0x8215A250, uint32_t(ValueRefPtr reference)> kGetValueRefBool;

// ---- The parameter object's boolean value (reached by address).

// Stores the value's low byte at +28 of the parameter and tells its listeners of the change.
inline constexpr vdk::guest::Entry<0x8215A218, void(uint32_t parameter, uint32_t value)>
    kSoundParameterSetBool;
// Tells the parameter's listeners of the read; returns the address of its boolean byte (+28).
inline constexpr vdk::guest::Entry<0x8215A1E8, uint32_t(uint32_t parameter)>
    kSoundParameterGetBoolPtr;

}  // namespace tavo::sound::framework

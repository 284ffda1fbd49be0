// The script built-ins' vector and position family: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::vectors {

// Reads the field (a field id of the object kind's accessors) of the owner into the value: 1 when
// it was read, 0 when the field cannot be read. Also ReadObjectField.
inline constexpr vdk::guest::Entry<0x8226D920,
                                   uint32_t(uint32_t field, uint32_t owner, uint32_t value)>
    kReadValueOfKind;
// Stores the value into the field of the owner: 1 when it was stored, 0 on failure. Also
// WriteObjectField.
inline constexpr vdk::guest::Entry<0x8226D828,
                                   uint32_t(uint32_t field, uint32_t owner, uint32_t value)>
    kWriteValueOfKind;
// The address of the argument signature of action index (the text at +8 of its 20-byte entry of
// the action table). Also GetActionSignature.
inline constexpr vdk::guest::Entry<0x8226DA28, uint32_t(uint32_t index)> kGetExternalCallSignature;

}  // namespace tavo::script::vectors

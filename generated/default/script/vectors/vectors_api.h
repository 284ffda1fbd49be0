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

}  // namespace tavo::script::vectors

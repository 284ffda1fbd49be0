// Two small constructors the client tasks use: the handle word made from a value, and the
// six-word auxiliary record whose four leading words start at zero (the last two are its owner's).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::connections {

inline constexpr uint32_t kAuxiliaryRecordBytes = 24;

// The handle word at `handle` holds `value`. Returns `handle`.
uint32_t ConstructValueHandle(uint32_t handle, uint32_t value);
// Words 0 to 3 of the record cleared; words 4 and 5 left as they are. Returns `record`.
uint32_t InitAuxiliaryRecord(uint32_t record);

}  // namespace tavo::online::connections

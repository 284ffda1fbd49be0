// The small routines' globals: the script switch and the record override words.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::motion::animation {

// 1 while a script switch is on (a non-zero argument), else 0.
inline constexpr vdk::GuestPtr<vdk::be_u8> kScriptSwitch{0x82C060C0};
// The four override words a record's +56, +64, +60 and +68 are loaded from (in that order).
inline constexpr vdk::GuestPtr<vdk::be_u32> kRecordOverrideWords{0x82885F98};
// Where the saving half keeps the record's +68, +60, +64 and +56 (in that order).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedRecordWords{0x82BD6D7C};

}  // namespace tavo::motion::animation

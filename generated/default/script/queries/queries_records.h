// The records and globals of the second built-in family, by topic.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// ---- System commands
// One-shot flag A: set elsewhere, read and cleared by a script's system command 4000.
inline constexpr vdk::GuestPtr<vdk::be_u32> kOneShotFlagA{0x82839524};

// ---- Engine state flags
// One-shot flag B: set elsewhere, read and cleared by its built-in.
inline constexpr vdk::GuestPtr<vdk::be_u32> kOneShotFlagB{0x82839528};
// The selector words of the two flag-selected constants.
inline constexpr vdk::GuestPtr<vdk::be_u32> kConstantSelectorA{0x82876148};
inline constexpr vdk::GuestPtr<vdk::be_u32> kConstantSelectorB{0x8287614C};

}  // namespace tavo::script::queries

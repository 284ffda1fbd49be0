// The records and globals of the second built-in family, by topic.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// ---- System commands
// One-shot flag A: set elsewhere, read and cleared by a script's system command 4000.
inline constexpr vdk::GuestPtr<vdk::be_u32> kOneShotFlagA{0x82839524};

}  // namespace tavo::script::queries

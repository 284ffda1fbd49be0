// Entries of other subsystems the effect vector routines call, declared here until their owners'
// headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::particles {

// frontend/ui (the text layer): RefreshTextEntryVisibility, sets each text entry's shown byte.
inline constexpr vdk::guest::Entry<0x822233F0, void()> kRefreshTextEntryVisibility;
// frontend/ui (the text layer): ResetTextEntries, stores the low byte of value in every entry.
inline constexpr vdk::guest::Entry<0x82223520, void(uint32_t value)> kResetTextEntries;

}  // namespace tavo::effects::particles

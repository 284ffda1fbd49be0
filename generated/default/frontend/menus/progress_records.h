// The progress table: ten entries of a count and a score, entry 0 the whole game.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::menus {

// One world's progress: entry 0 is the whole game, 1..9 the worlds.
struct ProgressEntry {
  vdk::be_u32 count;  // compared with the entry's target
  vdk::be_u32 score;  // entry 0's is the sum of entries 1..9
};
VDK_RECORD_SIZE(ProgressEntry, 8);
inline constexpr uint32_t kProgressEntryCount = 10;
inline constexpr vdk::GuestPtr<ProgressEntry> kProgressTable{0x82BF7A00};

}  // namespace tavo::frontend::menus

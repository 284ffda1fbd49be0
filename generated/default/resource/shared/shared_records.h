// Records and globals of the services the game's code shares: the table of random numbers and the
// surface material records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::shared {

// ---- The table of random numbers ----------------------------------------------------------------

inline constexpr uint32_t kRandomChannels = 50;

// The table and its cursors, one per channel handed out.
struct RandomTable {
  vdk::be_u32 entry_count;
  vdk::be_u32 cursors[kRandomChannels];
  vdk::be_u32 channel_count;  // the next channel number
  vdk::be_u32 range;          // the largest entry plus 1
  vdk::be_f32 scale;          // 1 / range
  vdk::be_u32 entries;        // entry_count unsigned words
};
VDK_RECORD_SIZE(RandomTable, 220);
VDK_RECORD_OFFSET(RandomTable, cursors, 4);
VDK_RECORD_OFFSET(RandomTable, channel_count, 204);
VDK_RECORD_OFFSET(RandomTable, range, 208);
VDK_RECORD_OFFSET(RandomTable, scale, 212);
VDK_RECORD_OFFSET(RandomTable, entries, 216);

inline constexpr vdk::GuestPtr<RandomTable> kRandomTable{0x82C6C080};
// Read by the scalar draws: the cursor steps by 1 + stir mod 255.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRandomStir{0x82B3C72C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kRandomModuleNumber{0x82839514};

// The fatal report of a channel request past the last cursor.
inline constexpr uint16_t kRandomErrorThreshold = 7;
inline constexpr uint16_t kErrorNoRandomChannel = 5;

}  // namespace tavo::resource::shared

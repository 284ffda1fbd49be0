// The achievement list, the progress statistic's values, the friend list and its records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::services {

// ---- achievements ----

inline constexpr uint32_t kAchievementUnlockedFlag = 0x10000;
// Bytes reserved per achievement in the list's buffer: the record and its texts.
inline constexpr uint32_t kAchievementBufferStride = 500;

// The achievement details of one signed-in user, read in the background.
struct AchievementList {
  vdk::be_u32 methods;      // +0 kAchievementListTable
  vdk::be_u32 capacity;     // +4 achievements the buffer holds
  vdk::be_u8 loaded;        // +8 1 once a read completed
  vdk::Pad<3> pad9;         // +9
  vdk::be_u32 buffer;       // +12 capacity x 500 bytes (new[]), or 0
  vdk::be_u32 enum_handle;  // +16 the enumeration of the read under way, 0 when none
};
VDK_RECORD_SIZE(AchievementList, 20);
VDK_RECORD_OFFSET(AchievementList, buffer, 12);

// ---- the progress statistic ----
inline constexpr uint32_t kProgressViewId = 1;
inline constexpr uint32_t kProgressPropertyId = 0x20000003;
inline constexpr uint8_t kStatTypeInt64 = 2;

// ---- the friend list ----

// One friend as the friends service delivers it; only the id and the state are read.
struct FriendRecord {
  vdk::be_u64 online_id;  // +0
  vdk::Pad<16> pad8;      // +8
  vdk::be_u32 state;      // +24 bit 31: request received, bit 30: request sent
  vdk::Pad<168> rest;     // +28 name and presence, not read
};
VDK_RECORD_SIZE(FriendRecord, 196);
VDK_RECORD_OFFSET(FriendRecord, state, 24);

inline constexpr uint32_t kFriendRequestMask = 0xC0000000;
inline constexpr uint32_t kMaxFriends = 100;
// A refresh within this many milliseconds of the last attempt changes nothing.
inline constexpr uint32_t kFriendRefreshInterval = 1000;

// The online ids of a local user's friends.
struct FriendList {
  vdk::be_u32 last_refresh_tick;  // +0 milliseconds
  vdk::be_u32 friend_count;       // +4 accepted friends in ids (the local user not counted)
  vdk::be_u32 friend_records;     // +8 the last enumeration's FriendRecord buffer, or 0
  vdk::be_u32 ids;                // +12 u64 ids: the friends, then the local user when asked
};
VDK_RECORD_SIZE(FriendList, 16);

// ---- the block of this topic's globals ----
// The achievement list's method table, then the award's text format and key (words of the game
// image; tests plant them).
inline constexpr uint32_t kAchievementListTable = placed::kAchievementGlobals.first;
inline constexpr uint32_t kAchievementListSlotCount = 9;
inline constexpr uint32_t kAwardTextFormat = placed::kAchievementGlobals.first + 0x100;
inline constexpr uint32_t kAwardTextFormatSize = 0x40;
inline constexpr uint32_t kAwardRequestKey = kAwardTextFormat + kAwardTextFormatSize;
inline constexpr uint32_t kAwardRequestKeySize = 0x40;
static_assert(kAchievementListTable + 4 * kAchievementListSlotCount <= kAwardTextFormat);
static_assert(kAwardRequestKey + kAwardRequestKeySize <=
              placed::kAchievementGlobals.first + placed::kAchievementGlobals.size);

}  // namespace tavo::frontend::services

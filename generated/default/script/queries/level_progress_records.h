// The level progress table of the console image, the achieved and available progress masks and
// the current level's name as progress compares it.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/builtins/builtins_api.h"

namespace tavo::script::queries {

// One level of the progress table: its name and the requirement counts of progress kinds 4, 5
// and 6 (0: the level takes no part in that kind).
struct LevelProgressEntry {
  vdk::be_u32 name;
  vdk::be_s32 required[3];
};
VDK_RECORD_SIZE(LevelProgressEntry, 16);
inline constexpr uint32_t kLevelProgressEntries = 48;
inline constexpr vdk::GuestPtr<LevelProgressEntry> kLevelProgressTable{0x82839530};

// A set of the 48 levels: entry i is bit i of low (0..31) or bit i - 32 of high (32..47).
struct LevelSet {
  vdk::be_u32 low;
  vdk::be_u32 high;
};
VDK_RECORD_SIZE(LevelSet, 8);

// The levels marked per progress kind; travels in the save data.
struct AchievedProgressMasks {
  LevelSet visited;  // kind 2
  vdk::be_u32 word_08;
  LevelSet met[3];  // kinds 4, 5, 6
  vdk::be_u32 word_24;
};
VDK_RECORD_SIZE(AchievedProgressMasks, 40);
VDK_RECORD_OFFSET(AchievedProgressMasks, met, 12);
inline constexpr vdk::GuestPtr<AchievedProgressMasks> kAchievedProgressMasks{0x82875F4C};

// The levels that take part in kinds 4, 5 and 6, built once from the table.
struct AvailableProgressMasks {
  LevelSet taking_part[3];
};
VDK_RECORD_SIZE(AvailableProgressMasks, 24);
inline constexpr vdk::GuestPtr<AvailableProgressMasks> kAvailableProgressMasks{0x82875F80};
// Non-zero once the available masks are built.
inline constexpr vdk::GuestPtr<vdk::be_u32> kProgressMasksBuilt{0x82B3CB18};

// The current level's name (as the level-name setter wrote it), and the bytes a comparison reads
// of it (a name that runs on past them matches no level).
inline constexpr uint32_t kProgressLevelName = builtins::kLastLevelName;
inline constexpr uint32_t kMaxProgressNameLength = builtins::kLastLevelNameSize;

// Every level visited: the complete kind-2 set.
inline constexpr uint32_t kAllLevelsLow = 0xFFFFFFFF;
inline constexpr uint32_t kAllLevelsHigh = 0x0000FFFF;

}  // namespace tavo::script::queries

// The player's progress: the table of ten world entries (entry 0 the whole game), the targets the
// counts are compared with, the current and last world, the scores kept at a world's start, the
// revisit words, the script's progress flag and the unlocked counts of the unlock pages.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "script/queries/level_progress_records.h"

namespace tavo::frontend::menus {

// One world's progress: entry 0 is the whole game, 1..9 the worlds.
struct ProgressEntry {
  vdk::be_u32 count;  // compared with the entry's target
  vdk::be_u32 score;  // entry 0's is the sum of entries 1..9
};
VDK_RECORD_SIZE(ProgressEntry, 8);
inline constexpr uint32_t kProgressEntryCount = 10;
inline constexpr vdk::GuestPtr<ProgressEntry> kProgressTable{0x82BF7A00};
// The ten targets of the counts (a table of the game image).
inline constexpr vdk::GuestPtr<vdk::be_u32> kProgressTargets{0x82837460};

// The ten progress flag words kept in the save: nine words, then the visited-level mask. Word 2
// holds the bits of the entries whose count reached its target.
inline constexpr vdk::GuestPtr<vdk::be_u32> kProgressFlagWords{
    script::queries::kAchievedProgressMasks.address()};
inline constexpr uint32_t kProgressFlagWordCount = 10;
inline constexpr uint32_t kTargetBitsWord = 2;
inline constexpr uint32_t kVisitedLevelMaskWord = 9;
inline constexpr uint32_t kAllTargetBits = 0x3FF;

// The world played now (1..9, -1 none) and the world whose start score was last taken.
inline constexpr vdk::GuestPtr<vdk::be_s32> kCurrentWorld{0x82836F60};
inline constexpr vdk::GuestPtr<vdk::be_s32> kLastWorld{0x82836F68};

// The revisit of a finished world: while RevisitActive is set the world's new scores go to the
// saved words and the table keeps the better ones.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitActive{0x82876108};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitScore{0x8287610C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitScoreSaved{0x82876110};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitTotalSaved{0x82876118};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitWorld{0x8287611C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitSavedWorld{0x82876120};
// The whole game's and the current world's scores when the world was entered.
inline constexpr vdk::GuestPtr<vdk::be_u32> kTotalStartScore{0x82876124};
inline constexpr vdk::GuestPtr<vdk::be_u32> kWorldStartScore{0x82876128};
// Set by scripts (the end of the game: no return to the campaign).
inline constexpr vdk::GuestPtr<vdk::be_u32> kScriptProgressFlag{0x82876130};
// How many items of the unlock list and cells of the unlock grid are open.
inline constexpr vdk::GuestPtr<vdk::be_u8> kUnlockedListItems{0x8288661E};
inline constexpr vdk::GuestPtr<vdk::be_u8> kUnlockedGridCells{0x8288661F};
// The campaign level kept while a revisit runs (a zero-terminated name).
inline constexpr uint32_t kRevisitReturnLevel = 0x82BF7440;

// The progress words without a known address, in the page block after the page state.
struct ProgressWords {
  vdk::be_u32 revisit_total;  // +0 the revisit's total, kept by CommitRevisitScores
};
inline constexpr uint32_t kProgressWordsBase = placed::kFrontEndPageGlobals.first + 0x800;
static_assert(sizeof(ProgressWords) <= 0x100);
static_assert(0x800 + 0x100 <= placed::kFrontEndPageGlobals.size);
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitTotal{kProgressWordsBase};

}  // namespace tavo::frontend::menus

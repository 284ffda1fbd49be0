// The player's progress: the table of ten world entries (entry 0 the whole game), the targets the
// counts are compared with, the current and last world, the scores kept at a world's start, the
// revisit words, the script's progress flag and the unlocked counts of the unlock pages.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/level_flow/world_sequencing_records.h"
#include "placed_globals.h"
#include "script/builtins/builtins_api.h"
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
// The campaign level kept while a revisit runs (a zero-terminated name, 64 bytes up to the
// level-name mirror), and the flag a revisit's start sets (the world sequencing's pass flag).
inline constexpr uint32_t kRevisitReturnLevel = 0x82BF7440;
inline constexpr uint32_t kRevisitReturnLevelBytes = 64;
inline constexpr auto kRevisitStarted = engine::game::kRevisitPassFlag;
// The level name of the game's progress: the level-name mirror the script built-ins keep.
inline constexpr uint32_t kProgressLevelName = script::builtins::kLastLevelName;
inline constexpr uint32_t kProgressLevelNameBytes = script::builtins::kLastLevelNameSize;

// The progress words without a known address, in the page block after the page state, and the
// eleven level names of the unlock list (pointers to texts, a table of the game image: the loaded
// image holds it, tests plant it).
inline constexpr uint32_t kListedLevelCount = 11;
struct ProgressWords {
  vdk::be_u32 revisit_total;                   // +0 the revisit's total
  vdk::be_u32 level_names[kListedLevelCount];  // +4
};
VDK_RECORD_OFFSET(ProgressWords, level_names, 4);
inline constexpr uint32_t kProgressWordsBase = placed::kFrontEndPageGlobals.first + 0x800;
static_assert(sizeof(ProgressWords) <= 0x100);
static_assert(0x800 + 0x100 <= placed::kFrontEndPageGlobals.size);
inline constexpr vdk::GuestPtr<vdk::be_u32> kRevisitTotal{kProgressWordsBase};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLevelNames{
    kProgressWordsBase + static_cast<uint32_t>(offsetof(ProgressWords, level_names))};

}  // namespace tavo::frontend::menus

// The progress table and the world revisits: the scores and counts scripts record, the current
// world, the start scores a revisit or a save falls back to, and the small setters and getters of
// the front-end state that scripts and the menus call. A world index outside the table changes
// nothing and reads 0.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/services/services_api.h"
#include "frontend/ui/pages/ui_pages_records.h"

namespace tavo::frontend::menus {
namespace {

// The achievements awarded when every count reached its target, and when every listed level
// was visited.
constexpr int32_t kAllTargetsAchievement = 3;
constexpr int32_t kAllLevelsVisitedAchievement = 8;
constexpr uint32_t kAllLevelsVisitedMask = 511;
// Level names are compared up to this many characters.
constexpr size_t kLevelNameCompareLength = 256;

// Entry index's score, 0 for an index outside the table (CurrentWorld may be -1).
uint32_t ScoreOf(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= kProgressEntryCount) return 0;
  return kProgressTable[static_cast<uint32_t>(index)].score;
}

// The first listed level of that name, or -1.
int32_t FindListedLevel(uint32_t level_name) {
  if (level_name == 0) return -1;
  const std::string name = vdk::guest::ReadString(level_name, kLevelNameCompareLength);
  for (uint32_t i = 0; i < kListedLevelCount; ++i) {
    const uint32_t listed = kLevelNames[i];
    if (listed != 0 && vdk::guest::ReadString(listed, kLevelNameCompareLength) == name)
      return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

void RecomputeProgressTotal() {
  uint32_t total = 0;
  for (uint32_t i = 1; i < kProgressEntryCount; ++i)
    total += kProgressTable[i].score;
  kProgressTable[0].score = total;
  *kRevisitTotalSaved = total;
}

void SetProgressScore(uint32_t index, uint32_t value) {
  if (index < kProgressEntryCount) kProgressTable[index].score = value;
  RecomputeProgressTotal();
}

uint32_t GetProgressScore(uint32_t index) {
  RecomputeProgressTotal();
  return index < kProgressEntryCount ? uint32_t{kProgressTable[index].score} : 0u;
}

uint32_t GetScoreForScript(uint32_t index) {
  vdk::guest::Enter<"GetScoreForScript">();
  RecomputeProgressTotal();
  if (*kRevisitActive != 0) return index == 0 ? *kRevisitTotalSaved : *kRevisitScoreSaved;
  return GetProgressScore(index);
}

uint32_t GetProgressCount(uint32_t index) {
  vdk::guest::Enter<"GetProgressCount">();
  return index < kProgressEntryCount ? uint32_t{kProgressTable[index].count} : 0u;
}

// While a revisit runs the new score goes to the revisit's saved words and the table keeps the
// better of the two.
void RecordProgressScore(uint32_t index, uint32_t value) {
  vdk::guest::Enter(kRecordProgressScore);
  if (index < kProgressEntryCount) {
    if (*kRevisitActive != 0) {
      if (index == 0) {
        *kRevisitTotalSaved = value;
      } else {
        *kRevisitScoreSaved = value;
      }
      if (kProgressTable[index].score < value) kProgressTable[index].score = value;
    } else {
      SetProgressScore(index, value);
    }
  }
  RecomputeProgressTotal();
}
VDK_GUEST_FUNCTION(kRecordProgressScore, RecordProgressScore);

void SetProgressCount(uint32_t index, uint32_t count) {
  vdk::guest::Enter(kSetProgressCount);
  if (index >= kProgressEntryCount) return;
  kProgressTable[index].count = count;
  if (count != kProgressTargets[index]) return;
  const auto target_bits = kProgressFlagWords + kTargetBitsWord;
  *target_bits = *target_bits | (1u << index);
  if (*target_bits == kAllTargetBits) services::kAwardAchievement(kAllTargetsAchievement);
}
VDK_GUEST_FUNCTION(kSetProgressCount, SetProgressCount);

void SetCurrentWorld(uint32_t world) {
  vdk::guest::Enter(kSetCurrentWorld);
  const int32_t index = static_cast<int32_t>(world);
  *kCurrentWorld = index;
  if (*kUnlockedRingPages < index) *kUnlockedRingPages = index;
  if (*kLastWorld != index) {
    *kLastWorld = index;
    *kWorldStartScore = ScoreOf(index);
  }
}
VDK_GUEST_FUNCTION(kSetCurrentWorld, SetCurrentWorld);

void CommitRevisitScores() {
  vdk::guest::Enter(kCommitRevisitScores);
  RecomputeProgressTotal();
  const int32_t world = *kCurrentWorld;
  if (*kRevisitActive != 0) {
    *kRevisitScore = *kRevisitScoreSaved;
    *kRevisitTotal = *kRevisitTotalSaved;
    if (ScoreOf(world) < *kRevisitScore)
      SetProgressScore(static_cast<uint32_t>(world), *kRevisitScore);
    if (kProgressTable[0].score < *kRevisitTotal) SetProgressScore(0, *kRevisitTotal);
  }
  *kTotalStartScore = kProgressTable[0].score;
  *kWorldStartScore = ScoreOf(world);
  *kLastWorld = world;
}
VDK_GUEST_FUNCTION(kCommitRevisitScores, CommitRevisitScores);

void RestoreRevisitScores() {
  vdk::guest::Enter(kRestoreRevisitScores);
  if (*kRevisitActive != 0) {
    *kRevisitScoreSaved = *kRevisitScore;
    *kRevisitTotalSaved = *kRevisitTotal;
  }
  SetProgressScore(0, *kTotalStartScore);
  SetProgressScore(static_cast<uint32_t>(int32_t{*kCurrentWorld}), *kWorldStartScore);
  *kCurrentWorld = int32_t{*kLastWorld};
  RecomputeProgressTotal();
}
VDK_GUEST_FUNCTION(kRestoreRevisitScores, RestoreRevisitScores);

void ResetProgress() {
  for (uint32_t i = 0; i < kProgressEntryCount; ++i) {
    kProgressTable[i].count = 0;
    kProgressTable[i].score = 0;
  }
  *kRevisitScore = 0;
  *kRevisitScoreSaved = 0;
  *kRevisitTotal = 0;
  *kTotalStartScore = 0;
  *kWorldStartScore = 0;
  *kScriptProgressFlag = 0;
  *kLastWorld = 1;
}

// The save holds the scores from the start of the current world; the live table keeps the newer
// ones.
void SaveProgressNow() {
  vdk::guest::Enter<"SaveProgressNow">();
  RecomputeProgressTotal();
  const int32_t world = *kCurrentWorld;
  const uint32_t total = kProgressTable[0].score;
  const uint32_t world_score = ScoreOf(world);
  SetProgressScore(0, *kTotalStartScore);
  SetProgressScore(static_cast<uint32_t>(world), *kWorldStartScore);
  RecomputeProgressTotal();
  services::SetSaveNoticeRequest(0);
  kSaveGameToStorage(kCurrentSaveName, 0);
  SetProgressScore(0, total);
  SetProgressScore(static_cast<uint32_t>(world), world_score);
  RecomputeProgressTotal();
  *kMenuMode = 1;
}

void ClearNameBuffer() {
  for (uint32_t i = 0; i < ui::kNameBufferBytes; ++i)
    vdk::guest::At<vdk::be_u8>(ui::kNameBuffer + i) = 0;
}

// The name of the saved-games entry under the cursor becomes the current save name (cut to its
// 8 bytes; a row past the list's capacity copies nothing).
void CopySelectedSaveName() {
  const auto page = CurrentPage();
  const uint32_t row = page->firstVisible + *kSelectedItem;
  if (row >= kSaveListCapacity) return;
  const uint32_t name = vdk::guest::AddressOf(&kSaveList[row].name[0]);
  uint32_t i = 0;
  for (; i + 1 < kCurrentSaveNameBytes; ++i) {
    const uint8_t c = vdk::guest::At<vdk::be_u8>(name + i);
    if (c == 0) break;
    vdk::guest::At<vdk::be_u8>(kCurrentSaveName + i) = c;
  }
  vdk::guest::At<vdk::be_u8>(kCurrentSaveName + i) = 0;
}

void MarkLevelVisited(uint32_t level_name) {
  const int32_t level = FindListedLevel(level_name);
  if (level < 0) return;
  const auto mask = kProgressFlagWords + kVisitedLevelMaskWord;
  *mask = *mask | (1u << static_cast<uint32_t>(level));
  if (*mask == kAllLevelsVisitedMask) services::kAwardAchievement(kAllLevelsVisitedAchievement);
}

uint32_t IsLevelInList(uint32_t level_name) {
  return FindListedLevel(level_name) >= 0 ? 1 : 0;
}

uint32_t GetRevisitWorld() {
  vdk::guest::Enter<"GetRevisitWorld">();
  return *kRevisitActive != 0 ? uint32_t{*kRevisitWorld} : 0u;
}

void SetScriptProgressFlag(uint32_t value) {
  vdk::guest::Enter(kSetScriptProgressFlag);
  *kScriptProgressFlag = value;
}
VDK_GUEST_FUNCTION(kSetScriptProgressFlag, SetScriptProgressFlag);

void ShowPromptSlot1() {
  vdk::guest::Enter<"ShowPromptSlot1">();
  *kPromptSlot1 = 1;
}

void SetUnlockedListItems(uint32_t value) {
  vdk::guest::Enter(kSetUnlockedListItems);
  *kUnlockedListItems = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetUnlockedListItems, SetUnlockedListItems);

void SetUnlockedGridCells(uint32_t value) {
  vdk::guest::Enter(kSetUnlockedGridCells);
  *kUnlockedGridCells = static_cast<uint8_t>(value);
}
VDK_GUEST_FUNCTION(kSetUnlockedGridCells, SetUnlockedGridCells);

uint8_t GetNameEntrySaved() {
  return static_cast<uint8_t>(*kNameEntrySaved);
}

void ClearSpacedListCounts() {
  const auto page = PageAt(*kSpacedListSlot);
  page->visibleRows = 0;
  page->itemCount = 0;
}

uint32_t GetCurrentPageSlot() {
  return *kCurrentPageSlot;
}

uint32_t IsNameEntryKey(uint16_t character) {
  const bool digit = character >= '0' && character <= '9';
  const bool upper = character >= 'A' && character <= 'Z';
  const bool lower = character >= 'a' && character <= 'z';
  return digit || upper || lower || character == 8 ? 1 : 0;
}

uint32_t IsBottomPageCurrent() {
  return *kCurrentPageSlot == kPageStack[0] ? 1 : 0;
}

void PrepareSaveNameFromScript(uint32_t source, uint32_t out) {
  PrepareSaveName(source, out);
}
uint32_t GetExistingSaveTextFor(uint32_t name) {
  return GetExistingSaveText(name);
}
uint32_t GetNamedSaveTextFor(uint32_t name) {
  return GetNamedSaveText(name);
}
void BuildSaveSlotListFor() {
  BuildSaveSlotList();
}

}  // namespace tavo::frontend::menus

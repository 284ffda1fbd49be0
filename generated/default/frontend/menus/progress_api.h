// The progress table's setters and getters and the small services the scripts and the menus call
// (the entries are in menus_api.h).
#pragma once

#include <cstdint>

namespace tavo::frontend::menus {

// Entry 0's score := the sum of entries 1..9's; RevisitTotalSaved := the same sum.
void RecomputeProgressTotal();
// Entry index's score := value (index below 10), then the total.
void SetProgressScore(uint32_t index, uint32_t value);
// Entry index's score after the total is refreshed; 0 past entry 9.
uint32_t GetProgressScore(uint32_t index);
// The score a script sees: the revisit's saved words while a revisit runs.
uint32_t GetScoreForScript(uint32_t index);
// Entry index's count; 0 past entry 9.
uint32_t GetProgressCount(uint32_t index);
// The table, the start scores, the revisit scores and the script flag cleared; LastWorld 1.
void ResetProgress();
// Saves under the current save name with the scores from the current world's start.
void SaveProgressNow();
// The ten bytes of the name-entry page's name buffer := 0.
void ClearNameBuffer();
// The saved-games entry under the cursor's name into the current save name.
void CopySelectedSaveName();
// Marks the named level of the unlock list visited.
void MarkLevelVisited(uint32_t level_name);
// 1 when the name is one of the unlock list's eleven level names.
uint32_t IsLevelInList(uint32_t level_name);
// RevisitWorld while a revisit runs, else 0.
uint32_t GetRevisitWorld();
void ShowPromptSlot1();
uint8_t GetNameEntrySaved();
void ClearSpacedListCounts();
uint32_t GetCurrentPageSlot();
// 1 for '0'..'9', 'A'..'Z', 'a'..'z' and backspace (8).
uint32_t IsNameEntryKey(uint16_t character);
// 1 when the current page is the bottom of the page stack.
uint32_t IsBottomPageCurrent();
// The script built-ins' forms of PrepareSaveName, GetExistingSaveText, GetNamedSaveText and
// BuildSaveSlotList (same arguments and results).
void PrepareSaveNameFromScript(uint32_t source, uint32_t out);
uint32_t GetExistingSaveTextFor(uint32_t name);
uint32_t GetNamedSaveTextFor(uint32_t name);
void BuildSaveSlotListFor();

}  // namespace tavo::frontend::menus

// The progress table's answers to scripts: a world's score as a script sees it (the revisit's
// own scores while a revisit runs), a world's count, and the storage state. A world index from a
// script outside the table answers 0.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"

namespace tavo::frontend::menus {
namespace {

// Entry 0's score := the sum of entries 1..9's; the revisit's saved total := the same sum.
void RecomputeProgressTotal() {
  uint32_t total = 0;
  for (uint32_t i = 1; i < kProgressEntryCount; ++i) total += kProgressTable[i].score;
  kProgressTable[0].score = total;
  *kRevisitTotalSaved = total;
}

uint32_t GetProgressScore(uint32_t world) {
  RecomputeProgressTotal();
  return world < kProgressEntryCount ? uint32_t{kProgressTable[world].score} : 0u;
}

}  // namespace

uint32_t GetScoreForScript(uint32_t world) {
  vdk::guest::Enter<"GetScoreForScript">();
  RecomputeProgressTotal();
  if (*kRevisitActive != 0) return world == 0 ? *kRevisitTotalSaved : *kRevisitScoreSaved;
  return GetProgressScore(world);
}

uint32_t GetProgressCount(uint32_t world) {
  vdk::guest::Enter<"GetProgressCount">();
  return world < kProgressEntryCount ? uint32_t{kProgressTable[world].count} : 0u;
}

uint8_t GetStorageState() {
  vdk::guest::Enter<"GetStorageState">();
  // The storage routine behind listed save files is not built: listed or not, no state to give.
  return 0;
}

}  // namespace tavo::frontend::menus

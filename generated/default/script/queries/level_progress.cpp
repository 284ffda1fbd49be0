// Level progress and achievements: the levels that take part in each kind of progress (built once
// from the image's table), the procedure that marks the current level for a kind and awards the
// kind's achievement once every taking-part level is marked, and the awards by number.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/services/services_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/level_progress_records.h"
#include "script/queries/queries_api.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using vdk::guest::At;

inline constexpr vdk::guest::Entry<0x82261DF0, interpreter::ProcedureFn> kProcRecordLevelProgress;
inline constexpr vdk::guest::Entry<0x82261D70, interpreter::ProcedureFn> kProcAwardAchievement;

inline constexpr int32_t kVisitedKind = 2;
inline constexpr int32_t kFirstCountedKind = 4;
inline constexpr int32_t kLastCountedKind = 6;
inline constexpr int32_t kFirstAwardNumber = 1;
inline constexpr int32_t kLastAwardNumber = 15;

void SetLevel(LevelSet& set, uint32_t i) {
  if (i < 32) {
    set.low = set.low | (1u << i);
  } else {
    set.high = set.high | (1u << (i - 32));
  }
}

uint8_t Lower(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 'a') : c;
}

// True when the two texts are equal but for the case of ASCII letters. Both are read byte by byte
// up to kMaxProgressNameLength; a text that runs on past it equals nothing.
bool SameNameIgnoringCase(uint32_t a, uint32_t b) {
  for (uint32_t k = 0; k < kMaxProgressNameLength; ++k) {
    const uint8_t x = Lower(At<vdk::be_u8>(a + k));
    const uint8_t y = Lower(At<vdk::be_u8>(b + k));
    if (x != y) return false;
    if (x == 0) return true;
  }
  return false;
}

// The table index of the current level, or -1 when no entry carries its name.
int32_t CurrentLevelEntry() {
  for (uint32_t i = 0; i < kLevelProgressEntries; ++i) {
    const uint32_t name = kLevelProgressTable[i].name;
    if (name != 0 && SameNameIgnoringCase(kProgressLevelName, name))
      return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

void InitProgressMasks() {
  vdk::guest::Enter(kInitProgressMasks);
  if (*kProgressMasksBuilt != 0) return;
  AvailableProgressMasks& available = *kAvailableProgressMasks;
  for (uint32_t i = 0; i < kLevelProgressEntries; ++i) {
    const LevelProgressEntry& entry = kLevelProgressTable[i];
    for (uint32_t k = 0; k < 3; ++k)
      if (entry.required[k] != 0) SetLevel(available.taking_part[k], i);
  }
  *kProgressMasksBuilt = 1;
}
VDK_GUEST_FUNCTION(kInitProgressMasks, InitProgressMasks);

uint32_t ProcRecordLevelProgress(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kProcRecordLevelProgress);
  builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  const int32_t kind = static_cast<int16_t>(args.Half());
  const int32_t count = static_cast<int16_t>(args.Half());
  args.Any();
  args.TextOfValue();  // the text is taken and not used
  InitProgressMasks();
  const bool counted = kind >= kFirstCountedKind && kind <= kLastCountedKind;
  if (kind != kVisitedKind && !counted) return args.next();
  AchievedProgressMasks& achieved = *kAchievedProgressMasks;
  const int32_t level = CurrentLevelEntry();
  if (level >= 0) {
    const auto i = static_cast<uint32_t>(level);
    if (kind == kVisitedKind) {
      SetLevel(achieved.visited, i);
    } else if (count >= kLevelProgressTable[i].required[kind - kFirstCountedKind]) {
      SetLevel(achieved.met[kind - kFirstCountedKind], i);
    }
  }
  bool complete = false;
  if (kind == kVisitedKind) {
    complete = achieved.visited.low == kAllLevelsLow && achieved.visited.high == kAllLevelsHigh;
  } else {
    const LevelSet& met = achieved.met[kind - kFirstCountedKind];
    const LevelSet& all = kAvailableProgressMasks->taking_part[kind - kFirstCountedKind];
    complete = met.low == all.low && met.high == all.high;
  }
  if (complete) frontend::services::kAwardAchievement(kind);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcRecordLevelProgress, ProcRecordLevelProgress);

uint32_t ProcAwardAchievement(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter(kProcAwardAchievement);
  builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first));
  ArgumentReader args(owner, first);
  const int32_t number = static_cast<int16_t>(args.Half());
  if (number >= kFirstAwardNumber && number <= kLastAwardNumber)
    frontend::services::kAwardAchievement(number);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcAwardAchievement, ProcAwardAchievement);

void UnlockAchievement(uint32_t number) {
  vdk::guest::Enter(kUnlockAchievement);
  frontend::services::kAwardAchievement(static_cast<int16_t>(number));
}
VDK_GUEST_FUNCTION(kUnlockAchievement, UnlockAchievement);

}  // namespace tavo::script::queries

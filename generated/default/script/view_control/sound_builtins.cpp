// The sound built-ins: thin adapters over the sound engine's queries. The event and volume
// built-ins pick one of the image's sound category words by their own table index; the entry-name
// function reads a name out of the sound engine's entry table.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/result_values.h"
#include "script/view_control/view_control_api.h"
#include "sound/api/sound_api.h"
#include "sound/api/sound_categories_records.h"

namespace tavo::script::view_control {
namespace {

using interpreter::kEvaluateScriptNode;
using interpreter::ScriptValue;
using queries::StoreInteger;
using vdk::guest::At;
using vdk::guest::StackLocal;

using builtins::OwnIndex;

// Word k of the image's ten sound category words: 0 to 4 the event keys, 5 to 9 the volume
// parameter names.
uint32_t CategoryWord(uint32_t k) {
  return sound::api::kSoundCategoryWords[k];
}

inline constexpr uint32_t kFirstEventIndex = 425;
inline constexpr uint32_t kEventWords[] = {0, 1, 3, 4, 2};  // 425 to 429
inline constexpr uint32_t kFirstVolumeIndex = 430;
inline constexpr uint32_t kVolumeWords[] = {6, 5, 7, 8, 9};  // 430 to 434
inline constexpr uint32_t kEntryNameIndex = 436;
inline constexpr uint32_t kFirstPlayingIndex = 175;
inline constexpr uint32_t kPlayingWords[] = {3, 1};  // 175, 176

// The 40-byte entries of the sound engine's table hold their name at +32.
inline constexpr uint32_t kSoundEntrySize = 40;
inline constexpr uint32_t kSoundEntryNameOffset = 32;

// The answer of a function under an index it has no word for.
inline constexpr uint32_t kNoWordAnswer = 0xFFFFFFFFu;

}  // namespace

// Under an index without a word the argument is still evaluated and the answer is -1; the
// engine is not asked.
uint32_t FuncSoundEvent(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncSoundEvent">();
  const uint32_t k = OwnIndex(first) - kFirstEventIndex;
  StackLocal<ScriptValue> value;
  const uint32_t next = kEvaluateScriptNode(owner, first, value.address());
  if (k >= std::size(kEventWords)) {
    StoreInteger(result, kNoWordAnswer);
    return next;
  }
  const int32_t status =
      sound::api::kIsSoundIdPlaying(owner, CategoryWord(kEventWords[k]), value->word[0]);
  StoreInteger(result, static_cast<uint32_t>(status));
  return next;
}
VDK_GUEST_SLOT(interpreter::kFunctionTable, 425, FuncSoundEvent);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 426, FuncSoundEvent);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 427, FuncSoundEvent);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 428, FuncSoundEvent);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 429, FuncSoundEvent);

uint32_t FuncGetSoundVolume(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncGetSoundVolume">();
  const uint32_t k = OwnIndex(first) - kFirstVolumeIndex;
  if (k >= std::size(kVolumeWords)) {
    StoreInteger(result, kNoWordAnswer);
    return first;
  }
  const int32_t level = sound::api::kGetSoundParameterByName(CategoryWord(kVolumeWords[k]));
  StoreInteger(result, static_cast<uint32_t>(level));
  return first;
}
VDK_GUEST_SLOT(interpreter::kFunctionTable, 430, FuncGetSoundVolume);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 431, FuncGetSoundVolume);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 432, FuncGetSoundVolume);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 433, FuncGetSoundVolume);
VDK_GUEST_SLOT(interpreter::kFunctionTable, 434, FuncGetSoundVolume);

uint32_t FuncIsSoundPlaying(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncIsSoundPlaying">();
  StackLocal<ScriptValue> value;
  const uint32_t next = kEvaluateScriptNode(owner, first, value.address());
  StoreInteger(result, sound::api::IsSoundEventPlaying(value->word[0]));
  return next;
}

uint32_t FuncLastSoundStartResult(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncLastSoundStartResult">();
  StoreInteger(result, sound::api::GetLastSoundStartResult());
  return first;
}

// The argument is evaluated into the result, which it stays unless the number (1 to the entry
// count) names an entry whose name can be read.
uint32_t FuncSoundEntryName(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"FuncSoundEntryName">();
  if (OwnIndex(first) != kEntryNameIndex) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return first;
  }
  const uint32_t next = kEvaluateScriptNode(owner, first, result);
  const interpreter::ValueRef value(result);
  const int32_t n =
      value->type == interpreter::kFloatValue
          ? vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(uint32_t{value->word[0]}))
          : static_cast<int32_t>(uint32_t{value->word[0]});
  const int64_t i = int64_t{n} - 1;
  const int32_t count = static_cast<int32_t>(sound::api::kGetSoundFlagCount());
  if (i < 0 || i >= count) return next;
  const uint32_t entry =
      sound::api::kGetSoundFlagTable() + kSoundEntrySize * static_cast<uint32_t>(i);
  uint32_t name = 0;
  if (!interpreter::TryReadScriptWord(entry + kSoundEntryNameOffset, name)) return next;
  queries::StoreResult(result, name, interpreter::kTextValue);
  return next;
}
VDK_GUEST_SLOT(interpreter::kFunctionTable, 436, FuncSoundEntryName);

uint32_t CondSoundEngineFlag(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondSoundEngineFlag">();
  At<vdk::be_u32>(truth_word) = sound::api::GetSoundEngineStateWord();
  return first;
}

uint32_t CondSoundEventPlaying(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondSoundEventPlaying">();
  const uint32_t k = OwnIndex(first) - kFirstPlayingIndex;
  At<vdk::be_u32>(truth_word) =
      k < std::size(kPlayingWords)
          ? sound::api::kIsSoundInstancePlaying(CategoryWord(kPlayingWords[k]))
          : 0u;
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 175, CondSoundEventPlaying);
VDK_GUEST_SLOT(interpreter::kConditionTable, 176, CondSoundEventPlaying);

}  // namespace tavo::script::view_control

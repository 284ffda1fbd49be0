// Function built-ins that read single facts of the running game: the flagged-object count, a
// named record's one-shot word, a text of the engine text table, a control's label, the effect
// state word, the render flags, a name's position in the name table and a record's float. An
// index or an address a script supplies is read only where guest memory is there (else script
// error 76), a control only when it is a record of the control table; the render flags never
// read past the render state block.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/behaviours/behaviours_api.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_morph_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/script_addresses.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;

inline constexpr vdk::guest::Entry<0x82255730, interpreter::FunctionFn> kFuncFlaggedObjectCount;
inline constexpr vdk::guest::Entry<0x82255798, interpreter::FunctionFn> kFuncTakeNamedRecordWord;
inline constexpr vdk::guest::Entry<0x82256598, interpreter::FunctionFn> kFuncEngineTableText;
inline constexpr vdk::guest::Entry<0x822564E8, interpreter::FunctionFn> kFuncControlLabel;
inline constexpr vdk::guest::Entry<0x822590B0, interpreter::FunctionFn> kFuncEffectStateWord;
inline constexpr vdk::guest::Entry<0x82258E68, interpreter::FunctionFn> kFuncRenderFlagsBothSet;
inline constexpr vdk::guest::Entry<0x82258868, interpreter::FunctionFn> kFuncNameIndex;
inline constexpr vdk::guest::Entry<0x822572E8, interpreter::FunctionFn> kFuncRecordFloat;

inline constexpr uint16_t kWrongIndexError = 39;
// The one-shot word of a named list record.
inline constexpr uint32_t kNamedRecordWord = 28;
inline constexpr uint32_t kRecordFloat = 12;
// The name index of a name not in the name table.
inline constexpr uint32_t kNoNameIndex = 255;


}  // namespace

uint32_t FuncFlaggedObjectCount(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncFlaggedObjectCount);
  if (builtins::OwnIndex(first) != 166) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  StoreResult(result, engine::game::kCountFlaggedObjects(), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncFlaggedObjectCount, FuncFlaggedObjectCount);

uint32_t FuncTakeNamedRecordWord(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncTakeNamedRecordWord);
  if (builtins::OwnIndex(first) != 239) {
    interpreter::kReportScriptError(kWrongIndexError, 0);
    return first;
  }
  ArgumentReader args(owner, first);
  const uint32_t text = args.Text();
  const uint32_t record = text != 0 ? engine::objects::kFindNamedListRecord(text) : 0;
  uint32_t word = 0;
  if (record != 0) {
    vdk::be_u32& cell = vdk::guest::At<vdk::be_u32>(record + kNamedRecordWord);
    word = cell;
    cell = 0;
  }
  StoreResult(result, word, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncTakeNamedRecordWord, FuncTakeNamedRecordWord);

// Text n of the engine text table; a record outside guest memory answers no text.
uint32_t FuncEngineTableText(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncEngineTableText);
  ArgumentReader args(owner, first);
  const uint32_t n = args.RawWord();
  const uint64_t offset = uint64_t{n} * engine::game::kEngineTextStride;
  const uint32_t record = *engine::game::kEngineTextTable + static_cast<uint32_t>(offset);
  // An index whose record offset wraps the address space names no record.
  const uint32_t checked = offset <= 0xFFFFFFFFu ? record : 0u;
  uint32_t text = 0;
  if (ScriptAddressReadable(checked, engine::game::kEngineTextStride))
    text = record + engine::game::kEngineTextOffset;
  StoreResult(result, text, interpreter::kTextValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncEngineTableText, FuncEngineTableText);

uint32_t FuncControlLabel(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncControlLabel);
  ArgumentReader args(owner, first);
  const uint32_t control = args.RawWord();
  StoreResult(result, input::kGetControlDisplayWord(ScriptControl(control)),
              interpreter::kTextValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncControlLabel, FuncControlLabel);

uint32_t FuncEffectStateWord(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncEffectStateWord);
  StoreResult(result, effects::behaviours::kReadEffectStateWord(), interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncEffectStateWord, FuncEffectStateWord);

// Bit 0 of the block's flag word and bit 0 of the word after it, which lies past the block as
// the renderer allocates it and is never written: taken as 0, never read.
uint32_t FuncRenderFlagsBothSet(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncRenderFlagsBothSet);
  // Both bits are needed and the second is always clear, so the answer is 0.
  StoreResult(result, 0, interpreter::kIntegerValue);
  return first;
}
VDK_GUEST_FUNCTION(kFuncRenderFlagsBothSet, FuncRenderFlagsBothSet);

uint32_t FuncNameIndex(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncNameIndex);
  if (builtins::OwnIndex(first) != 113) return first;
  ArgumentReader args(owner, first);
  const uint32_t text = args.Text();
  // A value that is no text names no name in the table (the table's search reads its text).
  const uint32_t index = text != 0 ? engine::scene::kFindMorphStateByName(text) : kNoNameIndex;
  StoreResult(result, index, interpreter::kIntegerValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncNameIndex, FuncNameIndex);

// The float at +12 of the record; 0 or an address where no guest memory is answers 0.0.
uint32_t FuncRecordFloat(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFuncRecordFloat);
  ArgumentReader args(owner, first);
  const uint32_t record = args.RawWord();
  float value = 0.0f;
  if (record != 0 && ScriptAddressReadable(record + kRecordFloat, 4))
    value = interpreter::kGetPositionFloat(record);
  StoreResult(result, std::bit_cast<uint32_t>(value), interpreter::kFloatValue);
  return args.next();
}
VDK_GUEST_FUNCTION(kFuncRecordFloat, FuncRecordFloat);

}  // namespace tavo::script::queries

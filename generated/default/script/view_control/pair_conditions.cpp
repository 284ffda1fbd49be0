// Conditions of the object-pair and target-record families that this program answers: the empty
// text test (index 41) and the target's record flag (66). The other indices the same handlers are
// entered under (38 to 40, 67) answer with tests of the object layer that are not available here:
// they evaluate their arguments, report the condition index error and are false.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;

// Bit 6 of the flag byte +41 of the record at +4 of the target's object.
inline constexpr uint32_t kTargetFlagByte = 41;
inline constexpr uint8_t kTargetFlagBit = 0x40;

uint32_t Refuse(uint32_t truth_word, uint32_t next) {
  interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
  StoreTruth(truth_word, 0);
  return next;
}

}  // namespace

// Own index 41: the text is empty (its first character is 0); a value that is no text is false.
// 38 to 40 take two arguments; any other index evaluates nothing and is false.
uint32_t CondObjectPair(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondObjectPair">();
  const uint32_t k = OwnIndex(first);
  if (k < 38 || k > 41) {
    StoreTruth(truth_word, 0);
    return first;
  }
  builtins::ArgumentReader args(owner, first);
  if (k != 41) {
    args.Any();
    args.Any();
    return Refuse(truth_word, args.next());
  }
  const uint32_t text = args.Text();
  StoreTruth(truth_word, text != 0 && vdk::guest::At<vdk::be_u8>(text) == 0 ? 1 : 0);
  return args.next();
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 38, CondObjectPair);
VDK_GUEST_SLOT(interpreter::kConditionTable, 39, CondObjectPair);
VDK_GUEST_SLOT(interpreter::kConditionTable, 40, CondObjectPair);
VDK_GUEST_SLOT(interpreter::kConditionTable, 41, CondObjectPair);

// Own index 66: bit 6 of the flag byte +41 of the target's object record; no arguments. Other
// indices are false.
uint32_t CondTargetRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondTargetRecordFlag">();
  const uint32_t k = OwnIndex(first);
  if (k == 67) return Refuse(truth_word, first);
  uint32_t truth = 0;
  if (k == 66) {
    const uint32_t record = WordOf(TargetObject(ConditionTarget(owner, k)), 4);
    truth = record != 0 && (Byte(record + kTargetFlagByte) & kTargetFlagBit) != 0 ? 1 : 0;
  }
  StoreTruth(truth_word, truth);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 66, CondTargetRecordFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 67, CondTargetRecordFlag);

}  // namespace tavo::script::view_control

// Conditions on the animation state of the target and on the owner's records: the current
// animation, the animation's end and flags, mask and event-flag tests, contact materials, a
// linked record's value and the engine mode.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "motion/animation/animation_api.h"
#include "resource/level/level_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;
using interpreter::ScriptValue;
using vdk::guest::StackLocal;

// The engine mode: the first byte of the engine state block, 9 while the game runs.
inline constexpr uint8_t kEngineModeRunning = 9;

uint32_t EvaluateWord(uint32_t owner, uint32_t node, uint32_t& word) {
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, node, value.address());
  word = value->word[0];
  return next;
}

}  // namespace

// Own index 82: the target's current animation is the argument; 89: its animation is at its end;
// 118: its animation flag is set.
uint32_t CondAnimation(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondAnimation">();
  const uint32_t k = OwnIndex(first);
  const uint32_t target = ConditionTarget(owner, k);
  switch (k) {
    case 82: {
      uint32_t identifier = 0;
      const uint32_t next = EvaluateWord(owner, first, identifier);
      StoreTruth(truth_word, motion::animation::IsCurrentAnimation(target, identifier) & 0xFF);
      return next;
    }
    case 89:
      StoreTruth(truth_word, target == 0 ? 0 : motion::animation::kIsAnimationAtEnd(target) & 0xFF);
      return first;
    case 118:
      StoreTruth(truth_word, motion::animation::IsAnimationFlagSet(target) & 0xFF);
      return first;
    default:
      interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
      return first;
  }
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 82, CondAnimation);
VDK_GUEST_SLOT(interpreter::kConditionTable, 89, CondAnimation);
VDK_GUEST_SLOT(interpreter::kConditionTable, 118, CondAnimation);

// Own index 119: the flag byte of the target's animation state entry.
uint32_t CondAnimationRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondAnimationRecordFlag">();
  const uint32_t k = OwnIndex(first);
  const uint32_t target = ConditionTarget(owner, k);
  if (k != 119) {
    interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
    return first;
  }
  StoreTruth(truth_word, motion::animation::IsAnimationRecordFlagSet(target) & 0xFF);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 119, CondAnimationRecordFlag);

// Own index 77 to 85 on the owner itself (no target): 77 a value against a 16-bit mask; 78 the
// event byte +109 of the object's +20 record, cleared once read; 79 a touched surface's material
// flags; 80, 81 the word +8 of a record linked from another object's variable holder against a
// value; 82 false; 83 the engine is not running; 84 and 85 answer false (their tests are the
// animation layer's and not available here: 84 evaluates its value, 85 consumes its node).
uint32_t CondOwnerMisc(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondOwnerMisc">();
  const uint32_t k = OwnIndex(first);
  uint32_t next = first;
  uint32_t truth = 0;
  switch (k) {
    case 77: {
      uint32_t m = 0;
      uint32_t v = 0;
      next = EvaluateWord(owner, first, m);
      next = EvaluateWord(owner, next, v);
      truth = (v & (m & 0xFFFF)) != 0;
      break;
    }
    case 78: {
      const uint32_t record = WordOf(TargetObject(owner), 20);
      if (record != 0 && Byte(record + 109) != 0) {
        truth = 1;
        vdk::guest::At<vdk::be_u8>(record + 109) = 0;
      }
      break;
    }
    case 79: {
      uint32_t m = 0;
      next = EvaluateWord(owner, first, m);
      const uint32_t contact = owner == 0 ? 0 : interpreter::kGetMotionWord328(owner);
      truth = contact != 0 && Word(contact + 4) != 0 &&
              ContactHasMaterialFlags(owner, static_cast<uint16_t>(m)) != 0;
      break;
    }
    case 80:
    case 81: {
      uint32_t x = 0;
      uint32_t v = 0;
      next = EvaluateWord(owner, first, x);
      next = EvaluateWord(owner, next, v);
      // The object reference comes from the script: only a live handle is followed.
      const uint32_t a = WordOf(WordOf(builtins::CheckedNode(x), 4), 12);
      const uint32_t w = WordOf(WordOf(WordOf(a, 4), 12), 0);
      const uint32_t r = WordOf(w, k == 80 ? 4 : 8);
      truth = r != 0 && Word(r + 8) == v;
      break;
    }
    case 83:
      truth = Byte(resource::level::kEngineState) != kEngineModeRunning;
      break;
    case 84: {
      uint32_t ignored = 0;
      next = EvaluateWord(owner, first, ignored);
      break;
    }
    case 85:
      next = first + interpreter::kNodeSize;
      break;
    default:
      break;
  }
  StoreTruth(truth_word, truth);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 77, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 78, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 79, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 80, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 81, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 83, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 84, CondOwnerMisc);
VDK_GUEST_SLOT(interpreter::kConditionTable, 85, CondOwnerMisc);

}  // namespace tavo::script::view_control

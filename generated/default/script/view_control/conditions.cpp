// Logical, comparison and value-test conditions. Each stores its truth in the 32-bit truth word
// (any non-zero value is true; "true" here stores 1) and returns the node after its arguments.
#include <bit>

#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_records.h"
#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::kEvaluateScriptNode;
using interpreter::kFloatValue;
using interpreter::kNodeSize;
using interpreter::kVectorValue;
using interpreter::ScriptValue;
using vdk::guest::At;
using vdk::guest::StackLocal;

inline constexpr uint32_t kHandleSize = sizeof(engine::scene::SceneNode);
inline constexpr uint32_t kObjectSize = sizeof(engine::objects::GameObject);

using builtins::OwnIndex;

using object_conditions::StoreTruth;

// Two operands evaluated into locals prepared as the comparisons prepare them (word 0 the image's
// zero, words 1 and 2 zero, type 0); answers the node after the second.
uint32_t EvaluatePair(uint32_t owner, uint32_t first, const StackLocal<ScriptValue>& a,
                      const StackLocal<ScriptValue>& b) {
  for (const StackLocal<ScriptValue>* v : {&a, &b}) {
    (*v)->word[0] = uint32_t{*image::kZero.As<vdk::be_u32>()};
    (*v)->word[1] = 0;
    (*v)->word[2] = 0;
    (*v)->type = 0;
  }
  const uint32_t next = kEvaluateScriptNode(owner, first, a.address());
  return kEvaluateScriptNode(owner, next, b.address());
}

float AsFloat(uint32_t word) {
  return std::bit_cast<float>(word);
}
float IntegerAsFloat(uint32_t word) {
  return static_cast<float>(static_cast<int32_t>(word));
}

// The skip of the rest of an operand list, cached in the operand node.
uint32_t SkipRestOfOperands(uint32_t node) {
  return interpreter::CachedSkipToBlockEnd(node - kNodeSize, node);
}

// Float comparison k (4 to 9) as the console's branches test it: a NaN makes "not equal", "less
// or equal" and "greater or equal" true.
bool CompareFloats(uint32_t k, float a, float b) {
  switch (k) {
    case 4:
      return a == b;
    case 5:
      return !(a == b);
    case 6:
      return b > a;
    case 7:
      return b < a;
    case 8:
      return !(b < a);
    case 9:
      return !(b > a);
    default:
      return false;
  }
}

bool CompareIntegers(uint32_t k, int32_t a, int32_t b) {
  switch (k) {
    case 4:
      return a == b;
    case 5:
      return a != b;
    case 6:
      return a < b;
    case 7:
      return a > b;
    case 8:
      return a <= b;
    case 9:
      return a >= b;
    default:
      return false;
  }
}

}  // namespace

// Own index 0 and, 1 or, 2 not, 3 same first word; the second operand of and/or is evaluated only
// when the first does not decide.
uint32_t CondLogic(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondLogic">();
  const uint32_t k = OwnIndex(first);
  StackLocal<ScriptValue> local;
  const uint32_t second = kEvaluateScriptNode(owner, first, local.address());
  const uint32_t a = local->word[0];
  StoreTruth(truth_word, a);
  switch (k) {
    case 0:
    case 1:
      if ((a != 0) == (k == 0)) {
        const uint32_t next = kEvaluateScriptNode(owner, second, local.address());
        StoreTruth(truth_word, local->word[0]);
        return next;
      }
      return SkipRestOfOperands(second);
    case 2:
      StoreTruth(truth_word, a == 0 ? 1 : 0);
      return second;
    case 3: {
      const uint32_t next = kEvaluateScriptNode(owner, second, local.address());
      StoreTruth(truth_word, uint32_t{local->word[0]} == a ? 1 : 0);
      return next;
    }
    default:
      StoreTruth(truth_word, 0);
      return second;
  }
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 0, CondLogic);
VDK_GUEST_SLOT(interpreter::kConditionTable, 1, CondLogic);
VDK_GUEST_SLOT(interpreter::kConditionTable, 2, CondLogic);
VDK_GUEST_SLOT(interpreter::kConditionTable, 3, CondLogic);

// Own index 4 equal, 5 not equal, 6 less, 7 greater, 8 less or equal, 9 greater or equal: floats
// when either operand is one, vectors only for 4 and 5, otherwise signed integers.
uint32_t CondCompare(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondCompare">();
  const uint32_t k = OwnIndex(first);
  StackLocal<ScriptValue> a;
  StackLocal<ScriptValue> b;
  const uint32_t next = EvaluatePair(owner, first, a, b);
  const uint32_t ta = a->type;
  const uint32_t tb = b->type;
  const uint32_t wa = a->word[0];
  const uint32_t wb = b->word[0];
  bool truth = false;
  if (ta == kFloatValue && tb == kFloatValue) {
    truth = CompareFloats(k, AsFloat(wa), AsFloat(wb));
  } else if (ta == kVectorValue && tb == kVectorValue) {
    bool equal = true;
    for (uint32_t i = 0; i < 3; ++i) {
      equal = equal && AsFloat(a->word[i]) == AsFloat(b->word[i]);
    }
    truth = (k == 4 && equal) || (k == 5 && !equal);
  } else if (ta == tb) {
    truth = CompareIntegers(k, static_cast<int32_t>(wa), static_cast<int32_t>(wb));
  } else if (ta == kFloatValue) {
    truth = CompareFloats(k, AsFloat(wa), IntegerAsFloat(wb));
  } else {
    truth =
        CompareFloats(k, IntegerAsFloat(wa), tb == kFloatValue ? AsFloat(wb) : IntegerAsFloat(wb));
  }
  StoreTruth(truth_word, truth ? 1 : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 4, CondCompare);
VDK_GUEST_SLOT(interpreter::kConditionTable, 5, CondCompare);
VDK_GUEST_SLOT(interpreter::kConditionTable, 6, CondCompare);
VDK_GUEST_SLOT(interpreter::kConditionTable, 7, CondCompare);
VDK_GUEST_SLOT(interpreter::kConditionTable, 8, CondCompare);
VDK_GUEST_SLOT(interpreter::kConditionTable, 9, CondCompare);

// Own index 50: a valid object reference; 55: not -1; 51 to 54, 56, 57: non-zero.
uint32_t CondIsSet(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondIsSet">();
  const uint32_t k = OwnIndex(first);
  StackLocal<ScriptValue> local;
  const uint32_t next = kEvaluateScriptNode(owner, first, local.address());
  const uint32_t w = local->word[0];
  bool truth = false;
  if (k == 50) {
    uint32_t object = 0;
    uint32_t flags = 0;
    uint32_t head = 0;
    // The reference comes from the script: only a live handle of a live game object is read.
    truth = engine::objects::IsLiveRecord(engine::objects::LiveKind::kHandle, w, kHandleSize) &&
            interpreter::TryReadScriptWord(w + 4, object) &&
            engine::objects::IsLiveRecord(engine::objects::LiveKind::kGameObject, object,
                                          kObjectSize) &&
            interpreter::TryReadScriptWord(object + 40, flags) && ((flags >> 16) & 1) == 0 &&
            interpreter::TryReadScriptWord(object, head) && head != 0xFFFFFFFFu;
  } else if (k == 55) {
    truth = w != 0xFFFFFFFFu;
  } else if ((k >= 51 && k <= 54) || k == 56 || k == 57) {
    truth = w != 0;
  }
  StoreTruth(truth_word, truth ? 1 : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 50, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 51, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 52, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 53, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 54, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 55, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 56, CondIsSet);
VDK_GUEST_SLOT(interpreter::kConditionTable, 57, CondIsSet);

// Own index 71 false, 72 true; nothing is evaluated.
uint32_t CondConstant(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondConstant">();
  StoreTruth(truth_word, OwnIndex(first) == 72 ? 1 : 0);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 71, CondConstant);
VDK_GUEST_SLOT(interpreter::kConditionTable, 72, CondConstant);

uint32_t CondIsNonzero(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondIsNonzero">();
  StackLocal<ScriptValue> local;
  const uint32_t next = kEvaluateScriptNode(owner, first, local.address());
  StoreTruth(truth_word, uint32_t{local->word[0]} != 0 ? 1 : 0);
  return next;
}

uint32_t CondSameWord(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondSameWord">();
  StackLocal<ScriptValue> a;
  StackLocal<ScriptValue> b;
  const uint32_t next = EvaluatePair(owner, first, a, b);
  StoreTruth(truth_word, uint32_t{a->word[0]} == uint32_t{b->word[0]} ? 1 : 0);
  return next;
}

uint32_t CondTrue(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondTrue">();
  StoreTruth(truth_word, 1);
  return first;
}

// True when the clock is at least the duration away from the start time (either way).
uint32_t CondTimeElapsed(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondTimeElapsed">();
  const uint32_t clock = *engine::objects::kEngineClock;
  StackLocal<ScriptValue> local;
  const uint32_t second = kEvaluateScriptNode(owner, first, local.address());
  const uint32_t start = local->word[0];
  const uint32_t distance = clock >= start ? clock - start : start - clock;
  const uint32_t next = kEvaluateScriptNode(owner, second, local.address());
  StoreTruth(truth_word, distance >= uint32_t{local->word[0]} ? 1 : 0);
  return next;
}

}  // namespace tavo::script::view_control

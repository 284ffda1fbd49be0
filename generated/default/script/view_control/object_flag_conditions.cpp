// Conditions on an object's flag records: single bits of its flags record, bits of the flag bytes
// of the records it points to, masks, identifiers and the area it sits in. A record pointer of 0
// anywhere on the way answers false.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_pool_records.h"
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

// The flags record of a game object: word 0 of the record its +8 addresses (0 when either is 0).
inline constexpr uint32_t kFlagsWordA = 8;
inline constexpr uint32_t kFlagsWordB = 12;
inline constexpr uint32_t kFlagsVector = 500;
inline constexpr uint32_t kNodeTypeObjectOperand = 2;

struct FlagBit {
  bool word_b;
  uint32_t bit;
};
// Indices 91 to 114.
constexpr FlagBit kFlagBits[] = {
    {true, 0x10000}, {true, 0x10000}, {false, 0x1},     {false, 0x2},    {false, 0x4},
    {false, 0x8},    {false, 0x10},   {false, 0x40},    {false, 0x20},   {true, 0x100},
    {true, 0x200},   {true, 0x200},   {true, 0x200000}, {false, 0x80},   {false, 0x100},
    {false, 0x200},  {false, 0x400},  {false, 0x800},   {false, 0x1000}, {true, 0x20},
    {false, 0x2000}, {true, 0x2000},  {true, 0x40},     {true, 0x80000},
};
static_assert(sizeof(kFlagBits) / sizeof(kFlagBits[0]) == 114 - 91 + 1);

uint32_t FlagsRecord(uint32_t object) {
  return WordOf(WordOf(object, 8), 0);
}

// Index 113 with its bit set: the three floats of the flags record into a variable of the object
// the operand names (or the owner's), as a vector; answers the node after the identifier.
uint32_t StoreFlagsVector(uint32_t owner, uint32_t first, uint32_t record) {
  uint32_t node = first;
  const StackLocal<vdk::be_u32> handle;
  *handle = owner;
  if (interpreter::ReadScriptNode(node).type == kNodeTypeObjectOperand) {
    node =
        interpreter::kEvaluateObjectOperand(owner, node + interpreter::kNodeSize, handle.address());
  }
  const uint32_t variable = interpreter::ReadScriptNode(node).payload;
  const StackLocal<ScriptValue> value;
  for (uint32_t i = 0; i < 3; ++i)
    value->word[i] = Word(record + kFlagsVector + 4 * i);
  value->type = interpreter::kVectorValue;
  const uint32_t holder = interpreter::VariableHolderOf(*handle);
  if (holder != 0) interpreter::kStoreObjectVariable(variable, 0, holder, value.address());
  return node + interpreter::kNodeSize;
}

// The distinguished object's owner record: +4 of the record the engine globals name.
uint32_t DistinguishedOwner() {
  return WordOf(*engine::objects::kDistinguishedRecords, 4);
}

}  // namespace

uint32_t CondFlagsRecordBit(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFlagsRecordBit">();
  const uint32_t k = OwnIndex(first);
  const uint32_t record = FlagsRecord(TargetObject(ConditionTarget(owner, k)));
  if (k < 91 || k > 114) return first;
  if (k == 113) {
    if (record == 0 || (Word(record + kFlagsWordB) & 0x40) == 0) {
      StoreTruth(truth_word, 0);
      return interpreter::kSkipSubtree(first);
    }
    const uint32_t next = StoreFlagsVector(owner, first, record);
    StoreTruth(truth_word, 1);
    return next;
  }
  if (record == 0) {
    StoreTruth(truth_word, 0);
    return first;
  }
  const FlagBit& f = kFlagBits[k - 91];
  const uint32_t address = record + (f.word_b ? kFlagsWordB : kFlagsWordA);
  const uint32_t word = Word(address);
  StoreTruth(truth_word, (word & f.bit) != 0 ? 1 : 0);
  if (k == 91 || k == 92 || k == 112) vdk::guest::At<vdk::be_u32>(address) = word & ~f.bit;
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 91, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 92, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 93, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 94, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 95, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 96, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 97, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 98, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 99, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 100, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 101, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 102, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 103, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 104, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 105, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 106, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 107, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 108, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 109, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 110, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 111, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 112, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 113, CondFlagsRecordBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 114, CondFlagsRecordBit);

// Own index 127 to 131: the masked flag byte (+66) of the object's area record.
uint32_t CondAreaFlag(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondAreaFlag">();
  constexpr uint8_t kMasks[] = {0x01, 0x02, 0x04, 0x08, 0x20};
  const uint32_t k = OwnIndex(first);
  const uint32_t area = WordOf(TargetObject(ConditionTarget(owner, k)), 20);
  if (k < 127 || k > 131) return first;
  StoreTruth(truth_word, area == 0 ? 0 : Byte(area + 66) & kMasks[k - 127]);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 127, CondAreaFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 128, CondAreaFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 129, CondAreaFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 130, CondAreaFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 131, CondAreaFlag);

// Bit 1 of the flag byte +41 of the record at +4 of the target's object.
uint32_t CondFlagByteBit1(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFlagByteBit1">();
  const uint32_t h = WordOf(TypedTargetObject(ConditionTarget(owner, OwnIndex(first))), 4);
  StoreTruth(truth_word, h != 0 && (Byte(h + 41) & 0x02) != 0 ? 1 : 0);
  return first;
}

// Bit 7 of the same byte while any of the flag bits 0x4C0000 of its +32 word is set; never for the
// distinguished object.
uint32_t CondFlagByteBit7(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFlagByteBit7">();
  const uint32_t target = ConditionTarget(owner, OwnIndex(first));
  uint32_t truth = 0;
  if (target != DistinguishedOwner()) {
    const uint32_t h = WordOf(TargetObject(target), 4);
    truth = h != 0 && (Word(h + 32) & 0x4C0000) != 0 && (Byte(h + 41) & 0x80) != 0 ? 1 : 0;
  }
  StoreTruth(truth_word, truth);
  return first;
}

// Own index 62: the byte the sub-record's +44 points to; 63: its byte +3; 64: its byte +2.
uint32_t CondSubRecordFlag(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondSubRecordFlag">();
  const uint32_t k = OwnIndex(first);
  const uint32_t sub = WordOf(TypedTargetObject(ConditionTarget(owner, k)), 28);
  uint32_t truth = 0;
  if (sub != 0) {
    if (k == 62) {
      const uint32_t flag = Word(sub + 44);
      truth = flag != 0 && Byte(flag) != 0;
    } else if (k == 63) {
      truth = Byte(sub + 3) != 0;
    } else if (k == 64) {
      truth = Byte(sub + 2) != 0;
    }
  }
  StoreTruth(truth_word, truth);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 62, CondSubRecordFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 63, CondSubRecordFlag);
VDK_GUEST_SLOT(interpreter::kConditionTable, 64, CondSubRecordFlag);

// Own index 87: bit v-1 of the 64-bit flag set (+32 low word, +36 high word) of the record at +4
// of the object; 90: the value's low byte against the mask byte +131 of the animation's record.
uint32_t CondFlagSetBit(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFlagSetBit">();
  const uint32_t k = OwnIndex(first);
  const uint32_t object = TargetObject(ConditionTarget(owner, k));
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  const uint32_t v = value->word[0];
  uint32_t truth = 0;
  if (k == 87) {
    const uint32_t set = WordOf(object, 4);
    const int32_t n = static_cast<int16_t>(static_cast<uint16_t>(v - 1));
    if (set != 0 && n >= 0 && n < 32) {
      truth = (Word(set + 32) >> n) & 1;
    } else if (set != 0 && n >= 32 && n < 64) {
      truth = (Word(set + 36) >> (n - 32)) & 1;
    }
  } else if (k == 90) {
    const uint32_t b = WordOf(WordOf(object, 0), 4);
    truth = b != 0 && ((v & 0xFF) & Byte(b + 131)) != 0;
  }
  StoreTruth(truth_word, truth);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 87, CondFlagSetBit);
VDK_GUEST_SLOT(interpreter::kConditionTable, 90, CondFlagSetBit);

// Own index 120 to 122: a value against a mask, both arguments; 123 to 125: the object's flag word
// against the one argument. 120, 123: every mask bit; 121, 124: any; 122, 125: the single bit
// (no bit for a shift of 32 or more).
uint32_t CondMaskTest(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondMaskTest">();
  const uint32_t k = OwnIndex(first);
  const uint32_t target = ConditionTarget(owner, k);
  uint32_t value = 0;
  uint32_t mask = 0;
  bool any = false;
  uint32_t next = first;
  if (k >= 120 && k <= 125) {
    const StackLocal<ScriptValue> a;
    next = interpreter::kEvaluateScriptNode(owner, first, a.address());
    const uint32_t a1 = a->word[0];
    if (k <= 122) {
      next = interpreter::kEvaluateScriptNode(owner, next, a.address());
      const uint32_t a2 = a->word[0];
      value = a1;
      mask = k == 122 ? (a2 < 32 ? 1u << a2 : 0) : a2;
    } else {
      value = TypedTargetObject(target) == 0 ? 0
                                             : engine::objects::kGetNodeBehaviourFlags(
                                                   engine::objects::component::NodeRef{target});
      mask = k == 125 ? (a1 < 32 ? 1u << a1 : 0) : a1;
    }
    any = k == 121 || k == 124;
    // A typed condition without a game object as its target is false, whatever the mask.
    if (TypedTargetObject(target) == 0 || ((k == 122 || k == 125) && mask == 0)) {
      StoreTruth(truth_word, 0);
      return next;
    }
  }
  StoreTruth(truth_word, (any ? (value & mask) != 0 : (value & mask) == mask) ? 1 : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 120, CondMaskTest);
VDK_GUEST_SLOT(interpreter::kConditionTable, 121, CondMaskTest);
VDK_GUEST_SLOT(interpreter::kConditionTable, 122, CondMaskTest);
VDK_GUEST_SLOT(interpreter::kConditionTable, 123, CondMaskTest);
VDK_GUEST_SLOT(interpreter::kConditionTable, 124, CondMaskTest);
VDK_GUEST_SLOT(interpreter::kConditionTable, 125, CondMaskTest);

// Own index 132: the animation record's identifier (+20) is the value; 133: the identifier the
// object's +12 chain leads to is.
uint32_t CondIdentifierIs(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondIdentifierIs">();
  const uint32_t k = OwnIndex(first);
  const uint32_t object = TargetObject(ConditionTarget(owner, k));
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  const uint32_t v = value->word[0];
  if (k == 132) {
    const uint32_t animation = WordOf(object, 0);
    StoreTruth(truth_word, animation != 0 && Word(animation + 20) == v ? 1 : 0);
  } else if (k == 133) {
    // Object +12 holds a pointer whose first word is the record; the record's word 0 is the
    // identifier.
    const uint32_t record = WordOf(WordOf(object, 12), 0);
    StoreTruth(truth_word, record != 0 && Word(record) == v ? 1 : 0);
  } else {
    interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
  }
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 132, CondIdentifierIs);
VDK_GUEST_SLOT(interpreter::kConditionTable, 133, CondIdentifierIs);

// The object the value names sits in the area the engine names current.
uint32_t CondInCurrentArea(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondInCurrentArea">();
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, first, value.address());
  const uint32_t node = builtins::CheckedNode(value->word[0]);
  const uint32_t object = WordOf(node, 4);
  StoreTruth(truth_word,
             object != 0 && Word(object + 20) == *engine::game::kEngineFrameCounter ? 1 : 0);
  return next;
}

}  // namespace tavo::script::view_control

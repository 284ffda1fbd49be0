// Object flag and byte procedures: bits of an object node's +44 flag word (mirrored into the
// model record's +248 word where the target's bit 8 changes), bytes of the model record, the
// model record's key table, the script block's byte +9, bit 0x200000 of the owner's node flags
// and the level (+72) of a node or of one of its parts.
#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_records.h"
#include "engine/objects/objects_services_records.h"
#include "engine/scene/scene_records.h"
#include "motion/animation/animation_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/typed_values/object_procedure_records.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::CheckedNode;
using builtins::CheckedObject;
using builtins::OwnIndex;
using builtins::ResolveProcedureTarget;
using engine::objects::ObjectCore;
using engine::objects::PartEntry;
using engine::scene::SceneNode;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
using Procedure = uint32_t(uint32_t owner, uint32_t first);
inline constexpr Entry<0x8224EC80, Procedure> kProcSetObjectRecordBytes;
inline constexpr Entry<0x8224ED80, Procedure> kProcSetObjectRecordByte347;
inline constexpr Entry<0x8224F770, Procedure> kProcSetTargetFlag8;
inline constexpr Entry<0x8224F7D0, Procedure> kProcSelectObjectKey;
inline constexpr Entry<0x8224FAB0, Procedure> kProcSetObjectFlagBit;
inline constexpr Entry<0x8224FB60, Procedure> kProcSetObjectMirroredFlagBit;
inline constexpr Entry<0x8224FDF0, Procedure> kProcSetOwnRecordByte9;
inline constexpr Entry<0x822504A8, Procedure> kProcSetOwnerFlag200000;
inline constexpr Entry<0x82250438, Procedure> kProcSkipObjectOperand;
inline constexpr Entry<0x8224F898, Procedure> kProcSetNodeFlagAndLevel;

inline constexpr uint32_t kFlag8 = 0x8;            // of +44 (mirrored at the model's +248)
inline constexpr uint32_t kFlag200 = 0x200;        // of +44
inline constexpr uint32_t kOwnLevel = 0x10000;     // of a part's +48: the part keeps its level
inline constexpr uint32_t kFlag200000 = 0x200000;  // of the owner's +48
inline constexpr uint8_t kObjectOperandNode = 2;   // an object-reference prefix

vdk::GuestPtr<SceneNode> Node(uint32_t address) {
  return vdk::GuestPtr<SceneNode>(address);
}
vdk::GuestPtr<ObjectCore> Model(uint32_t address) {
  return vdk::GuestPtr<ObjectCore>(address);
}

// The model record of an object node's game object (the object's +0 record), 0 where a link is 0.
uint32_t ModelRecordOf(uint32_t node) {
  const uint32_t object = interpreter::HandleObject(node);
  if (object == 0) return 0;
  return vdk::GuestPtr<engine::objects::GameObject>(object)->animation;
}

// The level a script gives, held to the image's bounds (a NaN passes unchanged).
float ClampLevel(float v) {
  const float low = *image::kZero;
  const float high = *image::kColourByteScale;
  // Both comparisons are false for a NaN, which is how it falls through to the last return.
  // Turning either test round, for example to !(v >= low), would replace a NaN with a bound.
  if (low > v) return low;
  if (v > high) return high;
  return v;
}

// Mode 0 clears, 1 sets, 2 toggles; any other mode keeps the word.
uint32_t ApplyBitMode(uint32_t w, uint32_t mask, uint32_t mode) {
  // A toggle is first reduced to a set or a clear. With w = 0x5 and mask 0x4 the bit is set, so
  // mode becomes 0 and the result is 0x1; a second toggle finds it clear and gives 0x5 again.
  if (mode == 2) mode = (w & mask) == 0 ? 1 : 0;
  if (mode == 0) return w & ~mask;
  if (mode == 1) return w | mask;
  return w;
}

// The part node of entry k of the model's part table, 0 when there is none. An index past the
// table's count names no part.
uint32_t PartNode(uint32_t model, uint32_t k) {
  // The model is tested before its table and count are read, since both come from the model
  // record.
  if (model == 0) return 0;
  const uint32_t table = Model(model)->channels;
  if (table == 0 || k >= Model(model)->channel_count) return 0;
  // The entry's own node word may be 0 too, so callers need just one test for a missing model,
  // table, entry or node.
  return vdk::GuestPtr<PartEntry>(table)[k].node;
}

// The target's +44 word and the model's mirror of it.
void StoreMirroredFlags(uint32_t target, uint32_t model, uint32_t w) {
  // Both places get the same whole word, not just the changed bit, so any earlier difference
  // between them ends here. Without a model only the node is written.
  if (model != 0) Model(model)->word_f8 = w;
  Node(target)->category_mask = w;
}
}  // namespace

uint32_t ProcSetObjectRecordBytes(uint32_t owner, uint32_t first) {
  Enter(kProcSetObjectRecordBytes);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t model = ModelRecordOf(target);
  ArgumentReader args(owner, first);
  switch (index) {
    case 558: {
      // The cast keeps the low eight bits before the zero test, so 0x100 counts as 0 and is stored
      // as 1. The operand is read even without a model, to keep the returned position right.
      const uint8_t b = static_cast<uint8_t>(args.RawWord());
      if (model != 0) Model(model)->byte_169 = b == 0 ? 1 : b;
      break;
    }
    case 559: {
      const uint8_t b = static_cast<uint8_t>(args.RawWord());
      // Unlike index 558, a zero is stored here as it is.
      if (model != 0) Model(model)->byte_168 = b;
      break;
    }
    case 560: {
      const uint8_t b = static_cast<uint8_t>(args.RawWord());
      // Bit 0x200 changes in the node's word alone; the model's +248 word is not written, so this
      // index needs no model.
      const uint32_t w = Node(target)->category_mask;
      Node(target)->category_mask = b != 0 ? (w | kFlag200) : (w & ~kFlag200);
      break;
    }
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectRecordBytes, ProcSetObjectRecordBytes);

uint32_t ProcSetObjectRecordByte347(uint32_t owner, uint32_t first) {
  Enter(kProcSetObjectRecordByte347);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t model = ModelRecordOf(target);
  ArgumentReader args(owner, first);
  if (index == 459) {
    const uint8_t b = static_cast<uint8_t>(args.RawWord());
    // The field's offset 0x15B is 347 in decimal, the number in the procedure's name.
    if (model != 0) Model(model)->byte_15b = b;
  } else {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectRecordByte347, ProcSetObjectRecordByte347);

// Takes no operand, so it returns the position it was given; an index other than 131 changes
// nothing and reports nothing. It can only set the bit; index 11 of ProcSetNodeFlagAndLevel can
// also clear it.
uint32_t ProcSetTargetFlag8(uint32_t owner, uint32_t first) {
  Enter(kProcSetTargetFlag8);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  if (index == 131) {
    // The new word is built from the node's word, not the model's. A node at 0x200 with a model at
    // 0 leaves both at 0x208.
    StoreMirroredFlags(target, ModelRecordOf(target), Node(target)->category_mask | kFlag8);
  }
  return first;
}
VDK_GUEST_FUNCTION(kProcSetTargetFlag8, ProcSetTargetFlag8);

// Works in two steps: index 14 selects a key and index 15 stores a value under it, so 14 has to
// run first. The selected key lives in one global word, not in the object, so index 15 uses the
// latest selection even if that was made for another target.
uint32_t ProcSelectObjectKey(uint32_t owner, uint32_t first) {
  Enter(kProcSelectObjectKey);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t model = ModelRecordOf(target);
  ArgumentReader args(owner, first);
  if (index == 14) {
    const uint32_t key = args.RawWord();
    *kSelectedObjectKey = key;
    // Selecting a key also resets its value to 0 in this target's table. Key 0 is still remembered
    // as the selection but leaves the table alone.
    if (key != 0 && model != 0) builtins::kSetObjectKeyValue(model, key, 0);
  } else if (index == 15) {
    // Values are cut to 16 bits: 0x12345 is stored as 0x2345.
    const uint16_t value = static_cast<uint16_t>(args.RawWord());
    if (model != 0) builtins::kSetObjectKeyValue(model, *kSelectedObjectKey, value);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSelectObjectKey, ProcSelectObjectKey);

namespace {
struct BitChange {
  uint32_t object;
  int32_t bit;
  uint32_t mode;
};
// Separate statements fix the reading order as object, bit, mode. Reading them as arguments of a
// single call would leave the order to the compiler.
BitChange ReadBitChange(ArgumentReader& args) {
  BitChange change;
  change.object = args.RawWord();
  change.bit = static_cast<int32_t>(args.RawWord());
  change.mode = args.RawWord();
  return change;
}
// Guards the shift 1u << bit, which C++ leaves undefined for a negative count or one of 32 and
// more. The bit is kept signed so that a negative operand fails here.
bool BitInWord(int32_t bit) {
  return bit >= 0 && bit < 32;
}
}  // namespace

// The reference is taken as the object node whose +44 word changes.
uint32_t ProcSetObjectFlagBit(uint32_t owner, uint32_t first) {
  Enter(kProcSetObjectFlagBit);
  ArgumentReader args(owner, first);
  const BitChange change = ReadBitChange(args);
  const uint32_t node = CheckedNode(change.object);
  // All three operands have been read by now, so leaving early still returns the position after
  // them.
  if (node == 0 || !BitInWord(change.bit)) return args.next();
  const uint32_t w = Node(node)->category_mask;
  // Only the node's word is written here. For example, bit 3 in mode 1 sets mask 0x8 at +44 and
  // leaves the model's +248 word as it was.
  Node(node)->category_mask = ApplyBitMode(w, 1u << change.bit, change.mode);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectFlagBit, ProcSetObjectFlagBit);

// The reference is taken as a game object: the model record's +248 word changes and the result
// goes to both it and the object's node +44.
uint32_t ProcSetObjectMirroredFlagBit(uint32_t owner, uint32_t first) {
  Enter(kProcSetObjectMirroredFlagBit);
  ArgumentReader args(owner, first);
  const BitChange change = ReadBitChange(args);
  const uint32_t node = engine::objects::NodeOfObject(CheckedObject(change.object)).address();
  if (node == 0 || !BitInWord(change.bit)) return args.next();
  const uint32_t model = ModelRecordOf(node);
  // Without a model the node is left alone too, because the starting word comes from the model.
  if (model == 0) return args.next();
  // Since the model's word is the source, the node's +44 word is replaced whole. With the model at
  // 0x1 and the node at 0x200, setting bit 3 leaves 0x9 in both, and the node's 0x200 is gone.
  const uint32_t w = ApplyBitMode(Model(model)->word_f8, 1u << change.bit, change.mode);
  StoreMirroredFlags(node, model, w);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetObjectMirroredFlagBit, ProcSetObjectMirroredFlagBit);

// Works on the script's owner, not on a resolved target. The index alone carries the value: 707
// stores 1 and 708 stores 0.
uint32_t ProcSetOwnRecordByte9(uint32_t owner, uint32_t first) {
  Enter(kProcSetOwnRecordByte9);
  const uint32_t index = OwnIndex(first);
  const uint32_t object = interpreter::HandleObject(owner);
  const uint32_t block =
      object == 0 ? 0 : At<vdk::be_u32>(object + offsetof(engine::objects::GameObject, script_slot));
  ArgumentReader args(owner, first);
  // The operand's value is not used; reading it moves the returned position past it.
  args.Any();
  if (block != 0 && (index == 707 || index == 708)) At<vdk::be_u8>(block + 9) = index == 707;
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetOwnRecordByte9, ProcSetOwnRecordByte9);

uint32_t ProcSetOwnerFlag200000(uint32_t owner, uint32_t first) {
  Enter(kProcSetOwnerFlag200000);
  ArgumentReader args(owner, first);
  // The index is not looked at: the operand alone decides, and any nonzero value sets the bit.
  const int32_t v = args.Integer();
  const uint32_t w = Node(owner)->flags;
  Node(owner)->flags = v != 0 ? (w | kFlag200000) : (w & ~kFlag200000);
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetOwnerFlag200000, ProcSetOwnerFlag200000);

// Works out where the operand ends and returns that position; the resolved target and the
// evaluated handle are both dropped.
uint32_t ProcSkipObjectOperand(uint32_t owner, uint32_t first) {
  Enter(kProcSkipObjectOperand);
  ResolveProcedureTarget(owner, OwnIndex(first));
  // An operand without the object-reference prefix is a single node, so the next position is one
  // node further on.
  if (interpreter::ReadScriptNode(first).type != kObjectOperandNode)
    return first + interpreter::kNodeSize;
  vdk::guest::StackLocal<vdk::be_u32> handle;
  // Evaluation starts at the node after the prefix, and one more node size is added to the
  // position the evaluator returns.
  return interpreter::kEvaluateObjectOperand(owner, first + interpreter::kNodeSize,
                                             handle.address()) +
         interpreter::kNodeSize;
}
VDK_GUEST_FUNCTION(kProcSkipObjectOperand, ProcSkipObjectOperand);

uint32_t ProcSetNodeFlagAndLevel(uint32_t owner, uint32_t first) {
  Enter(kProcSetNodeFlagAndLevel);
  const uint32_t index = OwnIndex(first);
  const uint32_t target = ResolveProcedureTarget(owner, index);
  const uint32_t model = ModelRecordOf(target);
  ArgumentReader args(owner, first);
  args.Any();
  // The unsigned subtraction lets 11..19 through and wraps anything below 11 out of range; with
  // 13..15 removed, that leaves 11, 12 and 16..19. The first operand has been read already, so
  // other indices step past one operand.
  if (index - 11 > 8 || (index >= 13 && index <= 15)) return args.next();
  // Copied before the later cases read a second operand, after which args.value() yields that one
  // instead.
  const interpreter::ScriptValue first_value = args.value();
  // A float operand is taken by its bits and anything else as a signed integer: 0x3F800000 tagged
  // as a float and a plain 1 both give 1.0. The signed cast makes 0xFFFFFFFF -1.0, not a huge
  // level.
  auto number_of = [](const interpreter::ScriptValue& v) {
    const uint32_t w = v.word[0];
    return v.type == interpreter::kFloatValue ? std::bit_cast<float>(w)
                                              : static_cast<float>(static_cast<int32_t>(w));
  };
  switch (index) {
    case 11: {
      const uint32_t w = Node(target)->category_mask;
      // The sense is inverted: a nonzero operand clears bit 0x8 and zero sets it.
      StoreMirroredFlags(target, model, first_value.word[0] != 0 ? (w & ~kFlag8) : (w | kFlag8));
      break;
    }
    case 12:
      Node(target)->opacity = ClampLevel(number_of(first_value));
      // The level has to be stored first, because this call is given only the node's address and
      // not the new value.
      motion::animation::kPropagateNodeLevel(target);
      break;
    case 16:
    case 17: {
      const uint32_t k = static_cast<uint16_t>(first_value.word[0]);
      // Read before the part is looked up, so that a missing part still leaves the returned
      // position after both operands.
      const uint32_t on = args.RawWord();
      const uint32_t part = PartNode(model, k);
      if (part == 0) break;
      // The starting word is the target's, not the part's, so the part takes over all the target's
      // +44 bits and only bit 0x8 follows the operand. A target at 0x208 with a nonzero operand
      // gives the part 0x200.
      const uint32_t w = Node(target)->category_mask;
      // Switching a part off also drops the mark that it keeps its own level; switching it on
      // leaves that mark as it is.
      if (on == 0) Node(part)->flags = Node(part)->flags & ~kOwnLevel;
      Node(part)->category_mask = on != 0 ? (w & ~kFlag8) : (w | kFlag8);
      break;
    }
    default: {  // 18, 19
      const uint32_t k = static_cast<uint16_t>(first_value.word[0]);
      args.Any();
      const uint32_t part = PartNode(model, k);
      if (part == 0) break;
      // Marks the part as keeping its level before the new level is stored. Unlike index 12,
      // nothing is propagated from here.
      Node(part)->flags = Node(part)->flags | kOwnLevel;
      Node(part)->opacity = ClampLevel(number_of(args.value()));
      break;
    }
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kProcSetNodeFlagAndLevel, ProcSetNodeFlagAndLevel);

}  // namespace tavo::script::typed_values

// The state-variable procedures: script writes of an object's state variables, references, flag
// bits and record vectors through the write rule of the state blocks. Several serve a run of
// procedure-table indices and take their variable, flag bit or vector from their own index.
#include <bit>
#include <cstdint>
#include <iterator>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/typed_values_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using builtins::ArgumentReader;
using engine::objects::kSavedCopyTaken;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using engine::transform::Vector3;
using vdk::guest::At;
using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// Bits of the state record's byte +117.
inline constexpr vdk::Lsb0Bit<uint8_t, 0> kRecordBit117;
// Bit 1 of the record's byte flags_75. The readers test this same bit to answer from the initial
// block in place of the current one; here it makes two procedures run kRestoreInitialObjectState
// before they do anything else to the record.
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kInitialRestorePending;
// This code only ever clears this bit, in ProcRestoreInitialState, together with the record's
// state word.
inline constexpr vdk::Lsb0Bit<uint8_t, 3> kRecordBit117Three;

// Slot 598 is entry 0 of kFlagBMasks, so this constant, the table and the slot registrations at
// the end have to move together.
inline constexpr uint32_t kFirstFlagB = 598;  // the default block's whole word B
inline constexpr uint32_t kFirstFlagA = 607;  // the default block's whole word A
inline constexpr uint32_t kFirstRecordVector = 621;

// The masks of flag word B (598..606) and A (607..616) by index; the first of each is the default
// block's whole word, read at the call.
inline constexpr uint16_t kFlagBMasks[] = {0, 0x0001, 0x0002, 0x0004, 0x0008,
                                           0x0010, 0x0020, 0x0040, 0x0080};
// Not in bit order at the end: index 614 writes 0x0080 and 615 writes 0x0040. Conditions 163 to
// 170 test the same word in plain bit order, so 614 pairs with condition 170 and 615 with 169.
// Sorting this table would swap the two flags.
inline constexpr uint16_t kFlagAMasks[] = {0,      0x0001, 0x0002, 0x0004, 0x0008,
                                           0x0010, 0x0020, 0x0080, 0x0040, 0x0100};
// Bits of the halfword half_72, above the eight that 599 to 606 write. Conditions 172, 171 and 173
// test them, in that order.
inline constexpr uint16_t kRecordVectorMasks[] = {0x1000, 0x2000, 0x4000};

// The state record of the procedure's target (0 when the target's object has none).
uint32_t TargetStateRecord(uint32_t owner, uint32_t first) {
  // The callers test the answer for 0 before they make a StateRef of it, but those with arguments
  // do so only after reading them.
  return engine::objects::NodeStateRecordOf(
      builtins::ResolveProcedureTarget(owner, builtins::OwnIndex(first)));
}

// Variables are 4-byte words, so variable 6 lies 24 bytes past parameters, which is where function
// 382 reads its float. The result counts from the start of a block, so it can be added to any
// block's address.
uint32_t Offset(uint32_t index) {
  return static_cast<uint32_t>(offsetof(ObjectStateBlock, parameters)) + 4 * index;
}

// The three addresses of one field of the current, initial and saved blocks.
struct FieldAddresses {
  // The default block has no place here because these procedures only read it, as the source of
  // reset values and flag defaults.
  uint32_t current, initial, saved;
};
// One offset, counted from the start of a block, reaches the same field in all three, as they
// share the ObjectStateBlock layout.
FieldAddresses FieldOf(StateRef r, uint32_t offset) {
  return {r->current_block + offset, r->initial_block + offset, r->saved_block + offset};
}

// Callers decide only which halfword, value and mask apply; what the scope means for the three
// blocks is left to kUpdateFlagWords.
void UpdateFlagWord(StateRef r, uint32_t offset, int32_t scope, uint32_t v, uint16_t mask) {
  const FieldAddresses f = FieldOf(r, offset);
  typed_values::kUpdateFlagWords(r.address(), f.current, f.initial, f.saved,
                                 static_cast<uint32_t>(scope), v, mask);
}

// The reference and byte rules: the target block (the saved one, its snapshot taken first, for
// scope 1; else the current one, whatever the snapshot), then with scope other than 1 the
// initial and saved blocks.
template <typename Field, typename Value>
void WriteBlockField(StateRef r, int32_t scope, Field ObjectStateBlock::*field, Value value) {
  // The current block is the default destination; only scope 1 redirects the write. The snapshot
  // call comes before saved_block is read and before the value is stored, so the new value lands
  // on top of the snapshot.
  BlockRef target(r->current_block);
  if (scope == kWriteSnapshotOnly) {
    engine::objects::kSaveObjectStateCopy(r);
    target = BlockRef(r->saved_block);
  }
  (*target).*field = value;
  // Scope 1 ends here and leaves the current and initial blocks as they were. Any other scope goes
  // on, so that all three blocks agree on the field afterwards.
  if (scope == kWriteSnapshotOnly) return;
  (*BlockRef(r->initial_block)).*field = value;
  (*BlockRef(r->saved_block)).*field = value;
}

// The reference an object operand names: its owner record, 0 for no object.
uint32_t OwnerOf(uint32_t object) {
  // A reference holds the object's script_slot, not the object's own address.
  // FuncGetStateLinkedObject goes the other way, from the stored record back to the object. Object
  // 0 is answered before the field is read through it.
  return object == 0 ? 0 : uint32_t{vdk::GuestPtr<engine::objects::GameObject>(object)->script_slot};
}

void WriteReference(StateRef r, int32_t scope, int32_t op, uint32_t object,
                    vdk::be_u32 ObjectStateBlock::*field) {
  // The owner is looked up even when the op then replaces it, so the operand has to be 0 or a
  // valid object for every op.
  uint32_t value = OwnerOf(object);
  // Reset copies the default block's reference and ignores the operand. Adding has no meaning for
  // a reference, so that op clears it to 0. Any other op stores the owner found above.
  if (op == kWriteReset) value = (*BlockRef(r->default_block)).*field;
  else if (op == kWriteAdd) value = 0;
  WriteBlockField(r, scope, field, value);
}

// kA stands for the halfword half_70 and kB for half_72.
enum class FlagWordOf { kA, kB };
// The flag rule: the mask by the own index; v = -1 takes the mask bit of the default block's word,
// except at the first index of each run, whose mask is that whole word.
uint32_t SetFlagBit(uint32_t owner, uint32_t first, FlagWordOf which) {
  // The shared body of ProcSetFlagBitA and ProcSetFlagBitB. The arguments are a scope and a value,
  // and each RawWord call takes the next one, so the calls must keep this order.
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  uint32_t v = args.RawWord();
  const uint32_t index = args.own_index();
  const bool word_b = which == FlagWordOf::kB;
  const uint32_t base = word_b ? kFirstFlagB : kFirstFlagA;
  // Nine entries for B, covering 598 to 606, and ten for A, covering 607 to 616.
  const uint32_t count = word_b ? std::size(kFlagBMasks) : std::size(kFlagAMasks);
  // The arguments are read before this test so that next() already lies behind them and the script
  // continues at the right node. Testing index < base first keeps the unsigned subtraction from
  // wrapping.
  if (record == 0 || index < base || index - base >= count) return args.next();
  const StateRef r(record);
  const uint32_t offset = word_b ? offsetof(ObjectStateBlock, half_72)
                                 : offsetof(ObjectStateBlock, half_70);
  // Taken from the default block on each call, since it serves both as the mask of the first index
  // and as the source of single-bit defaults.
  const uint16_t default_word = At<vdk::be_u16>(r->default_block + offset);
  uint16_t mask = word_b ? kFlagBMasks[index - base] : kFlagAMasks[index - base];
  // At the first index v is passed on untouched: a value of -1 is not translated there, unlike at
  // the other indices.
  if (index == base) {
    mask = default_word;
  } else if (static_cast<int32_t>(v) == -1) {
    // Shifts the mask's bit down to bit 0 of the default word. For index 601 the mask is 0x0004
    // and the shift 2, so a default word of 0x0006 gives 1 and 0x0002 gives 0. The mask is never 0
    // here, because only the first table entry is.
    v = (default_word >> std::countr_zero(mask)) & 1;
  }
  UpdateFlagWord(r, offset, scope, v, mask);
  return args.next();
}

}  // namespace

// Serves 573 to 592. The arguments are scope, op and value, and the variable comes from the
// procedure's own index, so one body handles the whole run.
uint32_t ProcSetStateFloat(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetStateFloat">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const int32_t op = static_cast<int32_t>(args.RawWord());
  const float value = args.RawFloat();
  const uint32_t index = args.own_index();
  // Without a record or with an index outside the float ids nothing is written, but the arguments
  // still count as consumed.
  if (record == 0 || index < engine::objects::kStateFloatFirstId ||
      index > engine::objects::kStateFloatLastId)
    return args.next();
  const StateRef r(record);
  const uint32_t offset = Offset(engine::objects::StateVariableIndex(index));
  // The addresses go in the order default, current, initial, saved. SelectStateFloat on the read
  // side takes saved before initial; as all are plain uint32_t, a mix-up would compile.
  WriteStateFloat(record, r->default_block + offset, r->current_block + offset,
                  r->initial_block + offset, r->saved_block + offset, scope, op, value);
  return args.next();
}

// Serves 571 and 572 in the same way as the float procedure, with three consecutive words per
// variable.
uint32_t ProcSetStateVector(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetStateVector">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  // Held in guest memory because the writer takes its source by guest address, not as a C++ value.
  vdk::guest::StackLocal<Vector3> source;
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const int32_t op = static_cast<int32_t>(args.RawWord());
  args.Vector(source.ptr());
  const uint32_t index = args.own_index();
  if (record == 0 || index < engine::objects::kStateVectorFirstId ||
      index > engine::objects::kStateVectorLastId)
    return args.next();
  const StateRef r(record);
  const uint32_t offset = Offset(engine::objects::StateVariableIndex(index));
  // Same address order as for floats: default, current, initial, saved.
  WriteStateVector(record, r->default_block + offset, r->current_block + offset,
                   r->initial_block + offset, r->saved_block + offset, scope, op,
                   source.address());
  return args.next();
}

uint32_t ProcSetViewBoundFlag(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetViewBoundFlag">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const uint32_t value = args.RawWord();
  // Any nonzero argument is reduced to 1, so -1 or 5 sets the flag just as 1 does.
  if (record != 0) SetStateBoundFlag(record, scope, value != 0 ? 1 : 0);
  return args.next();
}

// Arguments are scope, op and object. The reference goes to target_node, the field
// FuncGetStateLinkedObject reads.
uint32_t ProcSetPivotReference(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetPivotReference">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const int32_t op = static_cast<int32_t>(args.RawWord());
  const uint32_t object = args.Object();
  if (record == 0) return args.next();
  const StateRef r(record);
  WriteReference(r, scope, op, object, &ObjectStateBlock::target_node);
  // Runs after the write, for every scope and op, even when the reference did not change or went
  // only to the saved block.
  engine::objects::kResetStateTrail(r);
  return args.next();
}

// Takes a fourth argument beyond scope, op and object, a raw word for the record's blend field.
uint32_t ProcSetLookAtReference(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetLookAtReference">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const int32_t op = static_cast<int32_t>(args.RawWord());
  const uint32_t object = args.Object();
  // Stored later over blend word for word, without conversion. It belongs to the record and not to
  // a block, so the scope has no influence on it.
  const uint32_t value = args.RawWord();
  if (record == 0) return args.next();
  const StateRef r(record);
  // A pending restore is settled before the write, so the new reference goes into the restored
  // state.
  if (kInitialRestorePending.Get(r->flags_75)) {
    engine::objects::kRestoreInitialObjectState(r);
    // The saved block is brought into line with the initial one only if a snapshot exists.
    if (kSavedCopyTaken.Get(r->flags_74)) engine::objects::kResetSavedFromInitial(r);
  }
  WriteReference(r, scope, op, object, &ObjectStateBlock::word_6c);
  *r.Field(&ObjectStateRecord::blend).As<vdk::be_u32>() = value;
  return args.next();
}

uint32_t ProcSetAttachmentChannel(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetAttachmentChannel">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const int32_t op = static_cast<int32_t>(args.RawWord());
  const uint8_t channel = args.RawByte();
  if (record == 0) return args.next();
  const StateRef r(record);
  uint8_t value = channel;
  // Follows the reference rule, except that the add op stores 0xFF where a reference becomes 0.
  // The channel argument is ignored for both reset and add.
  if (op == kWriteReset) value = BlockRef(r->default_block)->byte_78;
  else if (op == kWriteAdd) value = 0xFF;
  WriteBlockField(r, scope, &ObjectStateBlock::byte_78, value);
  return args.next();
}

// Index 598 works with the default word as mask; 599 to 606 write bits 0 to 7, the ones conditions
// 155 to 162 test.
uint32_t ProcSetFlagBitB(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetFlagBitB">();
  return SetFlagBit(owner, first, FlagWordOf::kB);
}

uint32_t ProcSetFlagBitA(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetFlagBitA">();
  return SetFlagBit(owner, first, FlagWordOf::kA);
}

// Arguments are scope, a value and one vector, plus a second vector for index 623 only. The
// vectors are stored in the record itself, so the scope governs only the flag bit.
uint32_t ProcSetRecordVectors(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetRecordVectors">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  vdk::guest::StackLocal<Vector3> a;
  vdk::guest::StackLocal<Vector3> b;
  const int32_t scope = static_cast<int32_t>(args.RawWord());
  const uint32_t v = args.RawWord();
  args.Vector(a.ptr());
  const uint32_t index = args.own_index();
  // Unsigned, so an index below 621 wraps to a large number and fails the table size test further
  // down.
  const uint32_t k = index - kFirstRecordVector;
  // Has to be read before the record test, or next() would stop at the second vector when the
  // target has no record.
  if (k == 2) args.Vector(b.ptr());
  if (record == 0) return args.next();
  const StateRef r(record);
  uint16_t mask = 0;
  if (k < std::size(kRecordVectorMasks)) {
    mask = kRecordVectorMasks[k];
    // Only the value 1 stores vectors; any other value leaves them alone and just updates the
    // flag. Index 623 with value 1 gives k = 2, fills vector_40 and vector_4c, and uses mask
    // 0x4000.
    if (v == 1) {
      if (k == 0) r->vector_28 = *a;
      if (k == 1) r->fixed_position = *a;
      if (k == 2) {
        r->vector_40 = *a;
        r->vector_4c = *b;
      }
    }
  }
  // Unlike in SetFlagBit, a value of -1 is passed on as it is.
  UpdateFlagWord(r, offsetof(ObjectStateBlock, half_72), scope, v, mask);
  return args.next();
}

uint32_t ProcSetStateRecordBit(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSetStateRecordBit">();
  const uint32_t record = TargetStateRecord(owner, first);
  ArgumentReader args(owner, first);
  const uint32_t v = args.RawWord();
  if (record == 0) return args.next();
  const StateRef r(record);
  // Only 0 and 1 have an effect; any other value leaves the bit unchanged.
  if (v == 0) kRecordBit117.Set(r->flags_75, false);
  if (v == 1) kRecordBit117.Set(r->flags_75, true);
  return args.next();
}

uint32_t ProcRestoreInitialState(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcRestoreInitialState">();
  const uint32_t record = TargetStateRecord(owner, first);
  // There are no arguments to read, so the node passed in is also the one answered.
  if (record == 0) return first;
  const StateRef r(record);
  if (kInitialRestorePending.Get(r->flags_75)) engine::objects::kRestoreInitialObjectState(r);
  // Done after the restore, so state is 0 and bit 3 clear at the end whatever the restore did, and
  // also when none was pending.
  r->state = 0;
  kRecordBit117Three.Set(r->flags_75, false);
  return first;
}

uint32_t ProcResetObjectState(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcResetObjectState">();
  const uint32_t record = TargetStateRecord(owner, first);
  // As in ProcRestoreInitialState, no argument is consumed, so first is answered unchanged with or
  // without a record.
  if (record != 0) engine::objects::kResetObjectState(StateRef(record));
  return first;
}

// The runs of the procedure table these serve.
VDK_GUEST_SLOT(interpreter::kProcedureTable, 571, ProcSetStateVector);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 572, ProcSetStateVector);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 573, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 574, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 575, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 576, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 577, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 578, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 579, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 580, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 581, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 582, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 583, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 584, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 585, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 586, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 587, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 588, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 589, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 590, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 591, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 592, ProcSetStateFloat);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 598, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 599, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 600, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 601, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 602, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 603, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 604, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 605, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 606, ProcSetFlagBitB);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 607, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 608, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 609, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 610, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 611, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 612, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 613, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 614, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 615, ProcSetFlagBitA);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 616, ProcSetFlagBitA);
// These three slots give k = 0, 1 and 2, matching the three masks and the vector choice by k.
VDK_GUEST_SLOT(interpreter::kProcedureTable, 621, ProcSetRecordVectors);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 622, ProcSetRecordVectors);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 623, ProcSetRecordVectors);

}  // namespace tavo::script::view_control

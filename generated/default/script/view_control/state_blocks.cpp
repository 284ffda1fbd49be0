// The write rule of the object state blocks: one state variable at a time, by scope (snapshot
// only, or permanent) and operation (reset to default, add, set).
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_component_records.h"
#include "engine/objects/objects_records.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using engine::objects::kSavedCopyTaken;
using engine::objects::ObjectStateBlock;
using engine::objects::ObjectStateRecord;
using vdk::guest::At;
using StateRef = vdk::GuestPtr<ObjectStateRecord>;
using BlockRef = vdk::GuestPtr<ObjectStateBlock>;

// Reads the raw bits, so copying a variable through Word and StoreWord never changes its pattern.
uint32_t Word(uint32_t address) {
  return At<vdk::be_u32>(address);
}
void StoreWord(uint32_t address, uint32_t word) {
  At<vdk::be_u32>(address) = word;
}
float FloatAt(uint32_t address) {
  return At<vdk::be_f32>(address);
}
bool SnapshotTaken(StateRef r) {
  return kSavedCopyTaken.Get(r->flags_74);
}

// The write target: the saved block's variable (its snapshot taken first) for scope 1, else the
// current block's. The snapshot routine does nothing once the snapshot is taken, so it is called
// only before.
uint32_t WriteTarget(StateRef r, uint32_t in_current, uint32_t in_saved, int32_t scope) {
  // Any scope other than snapshot-only counts as permanent and goes to the current block.
  if (scope != kWriteSnapshotOnly) return in_current;
  if (!SnapshotTaken(r)) engine::objects::kSaveObjectStateCopy(r);
  return in_saved;
}

// The addresses of one variable (word offset `offset` of each block) that a write of the scope
// and operation touches; the others are 0 and their blocks not looked up.
struct VariableAddresses {
  uint32_t in_default, in_current, in_initial, in_saved;
};
// A zero address is never read or written, because the rules follow the same conditions:
// in_default is used for a reset only, in_current and in_initial for a permanent scope only.
// in_saved is always filled in, as both scopes may write it.
[[gnu::always_inline]] inline VariableAddresses AddressesFor(StateRef r, uint32_t offset,
                                                         int32_t scope, int32_t op) {
  const bool permanent = scope != kWriteSnapshotOnly;
  return {op == kWriteReset ? r->default_block + offset : 0,
          permanent ? r->current_block + offset : 0, permanent ? r->initial_block + offset : 0,
          r->saved_block + offset};
}
// Variables are consecutive 4-byte words, so index 3 lies 12 bytes into parameters. The index is
// not checked here; the callers check the id first.
uint32_t ParameterOffset(uint32_t index) {
  return static_cast<uint32_t>(offsetof(ObjectStateBlock, parameters)) + 4 * index;
}

// The float rule on one variable's four addresses.
[[gnu::always_inline]] inline void WriteFloatRule(StateRef r, uint32_t in_default,
                                                  uint32_t in_current, uint32_t in_initial,
                                                  uint32_t in_saved, int32_t scope, int32_t op,
                                                  float value) {
  // Has to come first: it may take the snapshot, and the add below reads its base value from the
  // saved block once the snapshot flag is set.
  const uint32_t target = WriteTarget(r, in_current, in_saved, scope);
  uint32_t v;
  switch (op) {
    case kWriteReset:
      v = Word(in_default);
      break;
    case kWriteAdd:
      // With a snapshot taken, a permanent add builds on the saved value, not the current one. For
      // current 5, saved 7 and value 2, all three blocks end up with 9; without a snapshot the
      // result is 5 + 2 = 7.
      v = std::bit_cast<uint32_t>(value + FloatAt(SnapshotTaken(r) ? in_saved : target));
      break;
    case kWriteSet:
      v = std::bit_cast<uint32_t>(value);
      break;
    default:
      // An unknown operation is not ignored: it writes zero to the same blocks as a set would.
      v = *image::kZero.As<vdk::be_u32>();
      break;
  }
  StoreWord(target, v);
  if (scope == kWriteSnapshotOnly) return;
  // A permanent write also reaches the initial and saved blocks, whether or not a snapshot is
  // taken, so the three copies agree. The default block is never written.
  StoreWord(in_initial, v);
  StoreWord(in_saved, v);
}

}  // namespace

// Entry for callers that already hold the four addresses. An address that the scope and operation
// do not use may be 0, as AddressesFor leaves it.
void WriteStateFloat(uint32_t record, uint32_t in_default, uint32_t in_current, uint32_t in_initial,
                     uint32_t in_saved, int32_t scope, int32_t op, float value) {
  vdk::guest::Enter<"WriteStateFloat">();
  WriteFloatRule(StateRef(record), in_default, in_current, in_initial, in_saved, scope, op, value);
}

// The float rule applied to three consecutive words, with source as the guest address of the
// operand. Source is read for add and set only.
void WriteStateVector(uint32_t record, uint32_t in_default, uint32_t in_current,
                      uint32_t in_initial, uint32_t in_saved, int32_t scope, int32_t op,
                      uint32_t source) {
  vdk::guest::Enter<"WriteStateVector">();
  const StateRef r(record);
  const uint32_t target = WriteTarget(r, in_current, in_saved, scope);
  const uint32_t zero = *image::kZero.As<vdk::be_u32>();
  // Starting from zero makes an unknown operation write a zero vector, matching the float rule.
  uint32_t v[3] = {zero, zero, zero};
  for (uint32_t k = 0; k < 3; ++k) {
    switch (op) {
      case kWriteReset:
        v[k] = Word(in_default + 4 * k);
        break;
      case kWriteAdd: {
        const uint32_t base = SnapshotTaken(r) ? in_saved : target;
        v[k] = std::bit_cast<uint32_t>(FloatAt(source + 4 * k) + FloatAt(base + 4 * k));
        break;
      }
      case kWriteSet:
        v[k] = Word(source + 4 * k);
        break;
      default:
        break;
    }
  }
  // Stored only after all three components are computed, so a source that overlaps the target is
  // read in full before it changes.
  for (uint32_t k = 0; k < 3; ++k) StoreWord(target + 4 * k, v[k]);
  if (scope == kWriteSnapshotOnly) return;
  for (uint32_t k = 0; k < 3; ++k) StoreWord(in_initial + 4 * k, v[k]);
  for (uint32_t k = 0; k < 3; ++k) StoreWord(in_saved + 4 * k, v[k]);
}

// Ids outside the range are dropped without a report; the check also keeps the computed offset
// from being used for an id that is no float variable.
void SetStateFloatById(uint32_t record, uint32_t id, uint32_t scope, uint32_t op, float value) {
  vdk::guest::Enter(kSetStateFloatById);
  // 591 and 592 are written by their procedures only.
  if (id < engine::objects::kStateFloatFirstId || id > 590) return;
  const StateRef r(record);
  const auto scope_s = static_cast<int32_t>(scope);
  const auto op_s = static_cast<int32_t>(op);
  const VariableAddresses a = AddressesFor(
      r, ParameterOffset(engine::objects::StateVariableIndex(id)), scope_s, op_s);
  WriteFloatRule(r, a.in_default, a.in_current, a.in_initial, a.in_saved, scope_s, op_s, value);
}
VDK_GUEST_FUNCTION(kSetStateFloatProperty, SetStateFloatById);

void SetStateVectorById(uint32_t record, uint32_t id, uint32_t scope, uint32_t op,
                        uint32_t source) {
  vdk::guest::Enter(kSetStateVectorById);
  // Checked before any address is formed, so a wrong id touches no block and takes no snapshot.
  if (id < engine::objects::kStateVectorFirstId || id > engine::objects::kStateVectorLastId)
    return;
  const auto scope_s = static_cast<int32_t>(scope);
  const auto op_s = static_cast<int32_t>(op);
  const VariableAddresses a = AddressesFor(
      StateRef(record), ParameterOffset(engine::objects::StateVariableIndex(id)), scope_s, op_s);
  WriteStateVector(record, a.in_default, a.in_current, a.in_initial, a.in_saved, scope_s, op_s,
                   source);
}
VDK_GUEST_FUNCTION(kSetStateVectorProperty, SetStateVectorById);

// Writes flag_79 and, when it is cleared, unbinds the object from its view slot by setting word_74
// to -1, which RecordOfOwner in the rig code answers with 0.
void SetStateBoundFlag(uint32_t record, int32_t scope, uint8_t value) {
  vdk::guest::Enter<"SetStateBoundFlag">();
  const StateRef r(record);
  BlockRef block;
  if (scope == kWriteSnapshotOnly) {
    engine::objects::kSaveObjectStateCopy(r);
    block = BlockRef(r->saved_block);
  } else {
    block = BlockRef(SnapshotTaken(r) ? r->saved_block : r->current_block);
  }
  // An equal flag ends the call for every block: word_74 is not rewritten, and the initial and
  // saved blocks are not brought into line.
  if (block->flag_79 == value) return;
  block->flag_79 = value;
  // A nonzero value leaves word_74 alone, so setting the flag does not choose a slot.
  if (value == 0) block->word_74 = -1;
  if (scope == kWriteSnapshotOnly) return;
  const BlockRef initial(r->initial_block);
  const BlockRef saved(r->saved_block);
  // The slot word is cleared in these copies too, so that neither keeps a slot number beside a
  // zero flag.
  if (value == 0) {
    initial->word_74 = -1;
    saved->word_74 = -1;
  }
  initial->flag_79 = value;
  saved->flag_79 = value;
}

}  // namespace tavo::script::view_control

// The object state record (kind 4): four blocks of the camera behaviour's parameters (default,
// current, initial, saved), run-time values, the trail and axes, creation and reset, the copies
// between blocks and small accessors.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "engine/memory/memory_api.h"
#include "engine/objects/components/checks.h"
#include "engine/objects/errors.h"
#include "engine/objects/objects_component_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/scene/scene_api.h"
#include "engine/scene/scene_walks.h"

namespace tavo::engine::objects {

using component::BlockRef;
using component::NodeRef;
using component::ObjectRef;
using component::StateRef;
using component::VectorRef;

namespace {

inline constexpr uint32_t kRecordSize = 600;
// Both masks use bit 1 but belong to different bytes, flags_74 here and flags_75 for the initial
// copy, so they must not be swapped.
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kCurrentReloaded;   // +0x74
inline constexpr vdk::Lsb0Bit<uint8_t, 1> kInitialCopyTaken;  // +0x75
// Index 20 is 80 bytes past +0x10, which gives +0x60. ResetObjectState writes this word as an
// integer zero and the others from the float constant.
inline constexpr uint32_t kRuntimeWordIndex = 20;             // the word +0x60 among +0x10..+0x70
// 25 words from +0x10 on end with the word at +0x70.
inline constexpr uint32_t kRuntimeWords = 25;

// The default block's floats: each parameter is one of the image's constants.
const vdk::GuestPtr<vdk::be_f32> kDefaultParameters[kStateBlockFloats] = {image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kImageFloat93C0,
                                                                          image::kImageFloat93C0,
                                                                          image::kTwo,
                                                                          image::kImageFloat91D4,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kZero,
                                                                          image::kImageFloat913C,
                                                                          image::kOne,
                                                                          image::kZero,
                                                                          kStateFloat93BC,
                                                                          image::kOne,
                                                                          image::kZero,
                                                                          image::kImageFloat913C,
                                                                          image::kOne,
                                                                          image::kZero,
                                                                          image::kImageFloat539C,
                                                                          image::kImageFloat93B8,
                                                                          image::kFarDistance};

BlockRef Block(uint32_t address) {
  return BlockRef(address);
}

// Moved as words, as the guest copies blocks.
void CopyBlock(uint32_t destination, uint32_t source) {
  // The whole block moves, target node and flags included, not just the parameters. The
  // destination comes first.
  CopyGuestWords(destination, source, sizeof(ObjectStateBlock) / 4);
}

// The arguments are addresses of constants, not values. The bits are moved as words, so no float
// conversion can alter them.
void SetVector(VectorRef v, vdk::GuestPtr<vdk::be_f32> x, vdk::GuestPtr<vdk::be_f32> y,
               vdk::GuestPtr<vdk::be_f32> z) {
  v.As<vdk::be_u32>()[0] = static_cast<uint32_t>(*x.As<vdk::be_u32>());
  v.As<vdk::be_u32>()[1] = static_cast<uint32_t>(*y.As<vdk::be_u32>());
  v.As<vdk::be_u32>()[2] = static_cast<uint32_t>(*z.As<vdk::be_u32>());
}

}  // namespace

// Returns the bare allocation; CreateObjectStateRecord and the resets fill in the fields.
StateRef AllocObjectStateRecord() {
  vdk::guest::Enter(kAllocObjectStateRecord);
  return StateRef(memory::kEngineAlloc(kRecordSize, 0));
}
VDK_GUEST_FUNCTION(kAllocObjectStateRecord, AllocObjectStateRecord);

// Allocates the record and its four blocks but gives contents only to the default block. The
// current block receives them when ReloadCurrentStateBlock runs, and the saved and initial blocks
// through the copy functions further down, so a created record still needs a reset before use.
void CreateObjectStateRecord(ObjectRef object) {
  vdk::guest::Enter(kCreateObjectStateRecord);
  if (!ComponentSlotFree(object, kKindObjectState)) return;
  const StateRef r = AllocObjectStateRecord();
  object->object_state = r.address();
  r->default_block = kNewStateBlock().address();
  r->current_block = kNewStateBlock().address();
  r->initial_block = kNewStateBlock().address();
  r->saved_block = kNewStateBlock().address();
  const BlockRef d = Block(r->default_block);
  // Table entry i supplies parameter i, so the order of the table is the order of the block's
  // floats; entry 8, for instance, puts kTwo into the ninth float. The table needs
  // kStateBlockFloats entries, since each one is dereferenced.
  for (uint32_t i = 0; i < kStateBlockFloats; ++i) {
    d.Field(&ObjectStateBlock::parameters).As<vdk::be_u32>()[i] =
        static_cast<uint32_t>(*kDefaultParameters[i].As<vdk::be_u32>());
  }
  d->target_node = 0;
  d->word_6c = 0;
  d->half_70 = 0;
  d->half_72 = 0;
  // -1 marks the word as unset. FindFlaggedStateNode skips a block with this value, so together
  // with the zero flag_79 a new record is not found.
  d->word_74 = -1;
  d->byte_78 = 0xFF;
  d->flag_79 = 0;
  kResetFadeEntries(r);
  r.Field(&ObjectStateRecord::lowest_fade).As<vdk::be_u32>()[0] =
      static_cast<uint32_t>(*image::kImageFloat93B4.As<vdk::be_u32>());
  r.Field(&ObjectStateRecord::fade_rate).As<vdk::be_u32>()[0] =
      static_cast<uint32_t>(*image::kOne.As<vdk::be_u32>());
  r->camera_hold = 0;
}
VDK_GUEST_FUNCTION(kCreateObjectStateRecord, CreateObjectStateRecord);

// Mode 1 additionally appends the object's node to the state node entries; modes 1 to 5 then share
// the target lookup and the runtime reset. Other modes change nothing in the record.
void ResetObjectStateRecord(ObjectRef object, uint32_t mode) {
  vdk::guest::Enter(kResetObjectStateRecord);
  if (!ComponentPresent(object, kKindObjectState)) return;
  const StateRef r(object->object_state);
  if (mode == 1) {
    const NodeRef node = kGetDescriptorNode(vdk::GuestPtr<DescriptorComponent>(object->descriptor));
    if (node.address() == 0) {
      RaiseCheckError(kErrorNoSceneNode);  // the common steps below still run
    } else {
      kAppendStateNodeEntry(node.address());
    }
  }
  // The signed view turns values from 0x80000000 up into negative numbers, which the lower bound
  // rejects along with 0.
  const int32_t signed_mode = static_cast<int32_t>(mode);
  if (signed_mode < 1 || signed_mode > 5) return;
  // The main object's node (none without a distinguished record). The player record comes from
  // level data: a node word naming no whole scene node, or a node without its global transform in
  // the game's memory, gives no pivot reference (every rig step reads the pivot's transform).
  const uint32_t main_record = kGetDistinguishedRecord();
  const uint32_t main_node = main_record == 0 ? 0 : kGetRecordNode(main_record);
  // The target goes into the default block before the reset, because the reload at the end of
  // ResetObjectState copies that block over the current one. While the collision hold byte is set
  // the reset returns early, so the new target waits in the default block.
  Block(r->default_block)->target_node =
      scene::PlacedGlobalTransform(main_node) != 0 ? main_node : 0;
  kResetObjectState(r);
}
VDK_GUEST_FUNCTION(kResetObjectStateRecord, ResetObjectStateRecord);

// Takes the copy once: later calls return until flags_74 is cleared, as ResetObjectState does. The
// saved values are therefore those from the first call after a reset, not the latest ones.
void SaveObjectStateCopy(StateRef r) {
  vdk::guest::Enter(kSaveObjectStateCopy);
  if (kSavedCopyTaken.Get(r->flags_74)) return;
  kSavedCopyTaken.Set(r->flags_74, true);
  CopyBlock(r->saved_block, r->current_block);
}
VDK_GUEST_FUNCTION(kSaveObjectStateCopy, SaveObjectStateCopy);

// The same once-only scheme for the initial block, with its own bit in flags_75, so the initial
// and the saved copy can be taken at different times.
void SaveInitialObjectState(StateRef r) {
  vdk::guest::Enter(kSaveInitialObjectState);
  if (kInitialCopyTaken.Get(r->flags_75)) return;
  CopyBlock(r->initial_block, r->current_block);
  kInitialCopyTaken.Set(r->flags_75, true);
}
VDK_GUEST_FUNCTION(kSaveInitialObjectState, SaveInitialObjectState);

// Overwrites the saved block but leaves the taken flags alone. If the saved copy was already
// taken, SaveObjectStateCopy still refuses to replace what is written here.
void ResetSavedFromInitial(StateRef r) {
  vdk::guest::Enter(kResetSavedFromInitial);
  CopyBlock(r->saved_block, r->initial_block);
}
VDK_GUEST_FUNCTION(kResetSavedFromInitial, ResetSavedFromInitial);

uint8_t GetStateBlockByte78(BlockRef block) {
  vdk::guest::Enter(kGetStateBlockByte78);
  return block->byte_78;
}
VDK_GUEST_FUNCTION(kGetStateBlockByte78, GetStateBlockByte78);

void SetStateBlockTarget(BlockRef block, uint32_t node) {
  vdk::guest::Enter(kSetStateBlockTarget);
  block->target_node = node;
}
VDK_GUEST_FUNCTION(kSetStateBlockTarget, SetStateBlockTarget);

// Replaces vector_d only; vector_c and vector_e keep their values, so a caller that needs the
// three axes to fit together has to see to that itself.
void SetStateVectorD(StateRef r, VectorRef source) {
  vdk::guest::Enter(kSetStateVectorD);
  CopyVectorWords(r.Field(&ObjectStateRecord::vector_d), source);
}
VDK_GUEST_FUNCTION(kSetStateVectorD, SetStateVectorD);

// Copies the vectors out into the caller's storage; c, d and e must each have room for three
// words.
void GetStateVectors(StateRef r, VectorRef c, VectorRef d, VectorRef e) {
  vdk::guest::Enter(kGetStateVectors);
  CopyVectorWords(c, r.Field(&ObjectStateRecord::vector_c));
  CopyVectorWords(d, r.Field(&ObjectStateRecord::vector_d));
  CopyVectorWords(e, r.Field(&ObjectStateRecord::vector_e));
}
VDK_GUEST_FUNCTION(kGetStateVectors, GetStateVectors);

void SetStateByte255(StateRef r, uint8_t value) {
  vdk::guest::Enter(kSetStateByte255);
  r->byte_255 = value;
}
VDK_GUEST_FUNCTION(kSetStateByte255, SetStateByte255);

void SetCameraCallbackHold(StateRef r, uint8_t value) {
  vdk::guest::Enter(kSetCameraCallbackHold);
  r->camera_hold = value;
}
VDK_GUEST_FUNCTION(kSetCameraCallbackHold, SetCameraCallbackHold);

void SetStateWord2C(vdk::GuestPtr<vdk::be_u32> record, uint32_t value) {
  vdk::guest::Enter(kSetStateWord2C);
  // Word index 11 is byte offset 44, that is +0x2C. The record is addressed as plain words here.
  record[11] = value;
}
VDK_GUEST_FUNCTION(kSetStateWord2C, SetStateWord2C);

void StateRecordNoOp() {
  vdk::guest::Enter(kStateRecordNoOp);
}
VDK_GUEST_FUNCTION(kStateRecordNoOp, StateRecordNoOp);

// ---- Runtime reset, trail and axes
// ---------------------------------------------------------------

void ResetObjectState(StateRef r) {
  vdk::guest::Enter(kResetObjectState);
  // A nonzero hold byte blocks the whole reset, including the flags, the trail and the reload.
  if (*kCollisionHoldByte != 0) return;
  const vdk::GuestPtr<vdk::be_u32> runtime =
      r.Field(&ObjectStateRecord::move_start).As<vdk::be_u32>();
  runtime[kRuntimeWordIndex] = 0;
  // Clearing the flags lets the saved and initial copies be taken again. It must come before the
  // reload below, which sets the reloaded bit in flags_74.
  r->flags_74 = 0;
  r->flags_75 = 0;
  r->byte_76 = 0;
  r->byte_17c = 1;
  const uint32_t zero = *image::kZero.As<vdk::be_u32>();
  for (uint32_t i = 0; i < kRuntimeWords; ++i)
    if (i != kRuntimeWordIndex) runtime[i] = zero;
  // The trail reset looks at the saved block's target, which the reload does not touch; a new
  // default target therefore has no say in whether the trail is cleared.
  kResetStateTrail(r);
  kResetFadeEntries(r);
  kReloadCurrentStateBlock(r);
}
VDK_GUEST_FUNCTION(kResetObjectState, ResetObjectState);

// Zeroes the eight history entries and their weights and restores the default axes. Zero weights
// are also the state in which InitStateTrail agrees to fill the trail.
void ResetStateTrail(StateRef r) {
  vdk::guest::Enter(kResetStateTrail);
  // Without a target in the saved block nothing is reset, the axes included.
  if (Block(r->saved_block)->target_node == 0) return;
  for (uint32_t i = 0; i < 8; ++i) {
    // Entries are three words each, so entry i starts at word 3 * i; the last one, i = 7, covers
    // words 21 to 23.
    const vdk::GuestPtr<vdk::be_u32> a =
        r.Field(&ObjectStateRecord::history_a).As<transform::Vector3>().As<vdk::be_u32>() + 3 * i;
    const vdk::GuestPtr<vdk::be_u32> b =
        r.Field(&ObjectStateRecord::history_b).As<vdk::be_u32>() + 3 * i;
    for (uint32_t k = 0; k < 3; ++k) {
      a[k] = 0;
      b[k] = 0;
    }
    r.Field(&ObjectStateRecord::weights).As<vdk::be_u32>()[i] = 0;
  }
  // The default axes are c = (0, -1, 0), d = (-1, 0, 0) and e = (0, 0, -1), each a unit vector
  // along a negative axis.
  SetVector(r.Field(&ObjectStateRecord::vector_c), image::kZero, image::kMinusOne, image::kZero);
  SetVector(r.Field(&ObjectStateRecord::vector_d), image::kMinusOne, image::kZero, image::kZero);
  SetVector(r.Field(&ObjectStateRecord::vector_e), image::kZero, image::kZero, image::kMinusOne);
}
VDK_GUEST_FUNCTION(kResetStateTrail, ResetStateTrail);

// Fills the trail only when all eight weights are zero. A single other weight means it already has
// contents, and the call leaves them alone.
void InitStateTrail(StateRef r) {
  vdk::guest::Enter(kInitStateTrail);
  const float zero = *image::kZero;
  // Written as a negated equality, so a weight that is not a number also counts as filled and ends
  // the call.
  for (uint32_t i = 0; i < 8; ++i)
    if (!(r->weights[i] == zero)) return;
  // A saved block without node has no position to start from: the trail stays as it is.
  const NodeRef node(Block(r->saved_block)->target_node);
  if (node.address() == 0) return;
  const vdk::GuestPtr<transform::Transform> global = node->global;
  // Refers to the translation row of the node's global matrix. The loop copies it into each entry,
  // so later movement of the node does not shift the stored positions.
  const VectorRef position(transform::TranslationRowOf(transform::MatrixOf(global)).address());
  // Each entry gets the empty weight, a zero vector in history_a and the same start position in
  // history_b, so the trail begins as eight equal points.
  for (uint32_t i = 0; i < 8; ++i) {
    r.Field(&ObjectStateRecord::weights).As<vdk::be_u32>()[i] =
        static_cast<uint32_t>(*kEmptyHistoryWeight.As<vdk::be_u32>());
    SetVector(r.Field(&ObjectStateRecord::history_a).As<transform::Vector3>() + i, image::kZero,
              image::kZero, image::kZero);
    CopyVectorWords(r.Field(&ObjectStateRecord::history_b).As<transform::Vector3>() + i, position);
  }
}
VDK_GUEST_FUNCTION(kInitStateTrail, InitStateTrail);

// Restores the current block from the default one. Under collision hold the parameters are still
// replaced, but the current target node survives.
void ReloadCurrentStateBlock(StateRef r) {
  vdk::guest::Enter(kReloadCurrentStateBlock);
  const bool keep_node = *kCollisionHoldByte != 0;
  // Has to be read before the copy, which overwrites target_node with the default block's value.
  const uint32_t node = Block(r->current_block)->target_node;
  CopyBlock(r->current_block, r->default_block);
  if (keep_node) Block(r->current_block)->target_node = node;
  kCurrentReloaded.Set(r->flags_74, true);
}
VDK_GUEST_FUNCTION(kReloadCurrentStateBlock, ReloadCurrentStateBlock);

// The children first (depth first, in list order), then the node itself. The walk is bounded as
// the scene's recursive walks are: a child or sibling loop ends it, found or not.
uint32_t FindFlaggedStateNode(NodeRef node) {
  vdk::guest::Enter(kFindFlaggedStateNode);
  // Guards the recursion for as long as this call runs; a refused entry reports 0, the same as
  // nothing found.
  const scene::RecursiveWalkStep step("FindFlaggedStateNode", node.address());
  if (!step.entered()) return 0;
  uint32_t found = 0;
  // Returning false from the callback stops the sibling walk, which happens on the first hit or
  // once the walk's bound is spent.
  scene::WalkSiblingChain("FindFlaggedStateNode", node->first_child, [&found](NodeRef child) {
    if (scene::RecursiveWalkStep::Spent()) return false;
    found = FindFlaggedStateNode(child);
    return found == 0;
  });
  // A hit below wins over the node itself: if a parent and its child both qualify, the child is
  // returned. A spent walk also leaves here, without testing the node.
  if (found != 0 || scene::RecursiveWalkStep::Spent()) return found;
  // The owner is read as a game object below, so nodes with another owner kind have to be turned
  // away first.
  if (node->owner_kind != scene::kOwnerGameObject) return 0;
  const uint32_t record = vdk::GuestPtr<GameObject>(node->owner)->object_state;
  if (record == 0) return 0;
  const BlockRef block(StateRef(record)->default_block);
  // The default block decides, not the current one: its flag must be set and word_74 must differ
  // from the -1 given at creation.
  return block->flag_79 != 0 && block->word_74 != -1 ? node.address() : 0;
}
VDK_GUEST_FUNCTION(kFindFlaggedStateNode, FindFlaggedStateNode);

}  // namespace tavo::engine::objects

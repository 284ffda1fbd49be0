// Single bits of node flag words as scripts set them: a named node's (and its direct children's),
// the target's (recorded as the last flagged node), the target's inverted bit 0, and the
// attachment bit of the target's motion record.

#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/target.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/motion_procedures_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using builtins::CheckedNode;
using builtins::ResolveProcedureTarget;
using Procedure = interpreter::ProcedureFn;
using NodePtr = vdk::GuestPtr<engine::scene::SceneNode>;

inline constexpr vdk::guest::Entry<0x82249D88, Procedure> kSetNodeFlagBit;
inline constexpr vdk::guest::Entry<0x82249E50, Procedure> kSetTargetFlagBit;
inline constexpr vdk::guest::Entry<0x8224A9C0, Procedure> kSetTargetBitZeroInverted;
inline constexpr vdk::guest::Entry<0x8224AA38, Procedure> kSetMotionAttachBit;

namespace {

// The mask of a bit number (its low 8 bits): one bit for 0 to 31, none while bit value 0x20 is
// set, so 64 to 95 act as 0 to 31.
uint32_t BitMask(uint32_t number) {
  const uint32_t n = number & 0xFF;
  return (n & 0x20) != 0 ? 0 : 1u << (n & 31);
}

void ChangeBits(NodePtr node, uint32_t mask, bool set) {
  node->flags = set ? (node->flags | mask) : (node->flags & ~mask);
}

}  // namespace

uint32_t SetNodeFlagBit(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetNodeFlagBit);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  const NodePtr node(CheckedNode(args.RawWord()));
  const uint32_t mask = BitMask(args.RawWord());
  const bool set = args.RawWord() != 0;
  if (!node || (index != 341 && index != 342)) return args.next();
  if (index == 342) {
    NodePtr child = node->first_child;
    for (uint32_t i = 0; child && i < kMaxChildWalk; ++i) {
      ChangeBits(child, mask, set);
      child = child->next_sibling;
    }
  }
  ChangeBits(node, mask, set);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetNodeFlagBit, SetNodeFlagBit);

uint32_t SetTargetFlagBit(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetTargetFlagBit);
  ArgumentReader args(owner, first);
  const NodePtr target(ResolveProcedureTarget(owner, args.own_index()));
  const uint32_t mask = BitMask(args.RawWord());
  const bool set = args.RawWord() != 0;
  *kLastFlaggedNode = target.address();
  if (target) ChangeBits(target, mask, set);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTargetFlagBit, SetTargetFlagBit);

uint32_t SetTargetBitZeroInverted(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetTargetBitZeroInverted);
  ArgumentReader args(owner, first);
  const NodePtr target(ResolveProcedureTarget(owner, args.own_index()));
  const bool enable = args.RawWord() != 0;
  if (target) ChangeBits(target, 1, !enable);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetTargetBitZeroInverted, SetTargetBitZeroInverted);

uint32_t SetMotionAttachBit(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kSetMotionAttachBit);
  ArgumentReader args(owner, first);
  const uint32_t target = ResolveProcedureTarget(owner, args.own_index());
  const bool attached = args.RawByte() != 0;
  const MotionRef record = MotionRecordOf(target);
  if (record)
    record->behaviour_flags = attached ? (record->behaviour_flags | kMotionAttached)
                                       : (record->behaviour_flags & ~kMotionAttached);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetMotionAttachBit, SetMotionAttachBit);

}  // namespace tavo::script::typed_values

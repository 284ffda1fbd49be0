// Control-flow procedures: conditional blocks (gated by the pass counter), blocks switched by a
// flag, while loops on a global frame stack, and the two skips with their caches in the node.
//
// The while-loop frames are bounded: a loop entered with kMaxLoopFrames frames open is a script
// error and is passed over as if its condition were false. A body that loops for ever is stopped
// by the script run's statement bound.
#include "engine/objects/objects_kinds_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using interpreter::CachedSkipToBlockEnd;
using interpreter::kEvaluateScriptNode;
using interpreter::kNodeSize;
using interpreter::NodeView;
using interpreter::ScriptValue;
using interpreter::StoreStatus;
using interpreter::ValueRef;
using vdk::guest::At;

// Procedure indexes the code itself tests.
constexpr uint32_t kElseIndex = 17;
constexpr uint32_t kWhileIndex = 34;
constexpr uint32_t kEndWhileIndex = 36;
constexpr uint32_t kBlockUnlessFlagAIndex = 14;
constexpr uint32_t kBlockUnlessFlagBIndex = 15;

using builtins::OwnIndex;

// A local value as the loops prepare it: word 0 the bits of the image's zero, type 0.
void PrepareLocal(uint32_t value) {
  const ValueRef local(value);
  local->word[0] = uint32_t{*image::kZero.As<vdk::be_u32>()};
  local->word[1] = 0;
  local->word[2] = 0;
  local->type = 0;
}

}  // namespace

uint32_t SkipToMatchingEndWhile(uint32_t node) {
  vdk::guest::Enter<"SkipToMatchingEndWhile">();
  const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(node);
  const NodeView own = extent.Read(node);
  if (extent.HoldsSkip(node, own.span)) return node + kNodeSize * own.span;
  const uint64_t calls = interpreter::ProcedureCallTypeMask();
  int32_t count = 0;
  uint32_t cur = node;
  uint32_t result = 0;
  for (;;) {
    const NodeView n = extent.Read(cur);
    if (n.type == interpreter::kEndOfListNode) {
      result = cur;
      break;
    }
    if (n.type < 64 && ((calls >> n.type) & 1) != 0) {
      if (n.payload == kWhileIndex) ++count;
      if (n.payload == kEndWhileIndex && --count <= 0) {
        result = cur + kNodeSize;
        break;
      }
    }
    cur += kNodeSize;
  }
  const uint32_t distance = (result - node) / kNodeSize;
  if (distance != 0 && distance <= interpreter::kMaxWalkNodes) {
    extent.WriteSpan(node, static_cast<uint16_t>(distance));
  }
  return result;
}

// Own index k: 0 runs the block when the condition holds, 1 when it does not; 2 to 7 as 0 and
// 8 to 13 as 1, but only on passes where the pass counter's low k - 1 (k - 7) bits are clear.
uint32_t ProcIf(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"ProcIf">();
  const uint32_t own = first - kNodeSize;
  const uint32_t k = OwnIndex(first);
  const bool negated = k == 1 || (k >= 8 && k <= 13);
  const uint32_t gate_bits = k >= 2 && k <= 7 ? k - 1 : (k >= 8 && k <= 13 ? k - 7 : 0);
  const uint32_t mask = (1u << gate_bits) - 1;
  uint32_t cur = 0;
  uint32_t condition = 0;
  if ((*engine::objects::kScriptRunTick & mask) != 0) {
    cur = CachedSkipToBlockEnd(own, first);
  } else {
    cur = kEvaluateScriptNode(owner, first, result);
    const uint32_t word = ValueRef(result)->word[0];
    condition = negated ? (word == 0 ? 1 : 0) : word;
  }
  ValueRef(result)->word[0] = condition;
  if (condition != 0) return cur + kNodeSize;
  const interpreter::NodeArrayExtent extent = interpreter::FindNodeArray(cur);
  if (extent.Read(cur).type != interpreter::kEndOfListNode) cur = CachedSkipToBlockEnd(cur, own);
  const NodeView at = interpreter::ReadScriptNode(cur);
  if (at.depth == interpreter::ReadScriptNode(own).depth && interpreter::IsProcedureCallNode(at) &&
      at.payload == kElseIndex) {
    cur += kNodeSize;
  }
  StoreStatus(result, 0);
  return cur;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 0, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 1, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 2, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 3, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 4, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 5, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 6, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 7, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 8, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 9, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 10, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 11, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 12, ProcIf);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 13, ProcIf);

namespace {

// The block is passed over when the procedure runs under its own index and the flag is set.
uint32_t BlockUnlessFlag(uint32_t first, uint32_t result, uint32_t index,
                         vdk::GuestPtr<vdk::be_u8> flag) {
  const uint32_t own = first - kNodeSize;
  StoreStatus(result, 0);
  if (OwnIndex(first) == index && *flag != 0) return CachedSkipToBlockEnd(own, own);
  return first;
}

}  // namespace

uint32_t ProcBlockUnlessFlagA(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"ProcBlockUnlessFlagA">();
  return BlockUnlessFlag(first, result, kBlockUnlessFlagAIndex, interpreter::kBlockSkipFlagA);
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 14, ProcBlockUnlessFlagA);

uint32_t ProcBlockUnlessFlagB(uint32_t, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"ProcBlockUnlessFlagB">();
  return BlockUnlessFlag(first, result, kBlockUnlessFlagBIndex, interpreter::kBlockSkipFlagB);
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 15, ProcBlockUnlessFlagB);

uint32_t ProcSkipBlock(uint32_t, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSkipBlock">();
  return CachedSkipToBlockEnd(first - kNodeSize, first - kNodeSize);
}

// Runs the statements from the first argument as a nested list.
inline constexpr vdk::guest::Entry<0x8227BFC0, interpreter::ProcedureFn> kProcRunBlockA;
inline constexpr vdk::guest::EntrySet<kProcRunBlockA, 0x8227C3A8> kProcRunBlocks;

uint32_t ProcRunBlock(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kProcRunBlocks);
  return interpreter::kRunStatementList(owner, first, result);
}
VDK_GUEST_FUNCTION(kProcRunBlocks, ProcRunBlock);

uint32_t ProcWhile(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter<"ProcWhile">();
  const uint32_t own = first - kNodeSize;
  const int32_t depth = *interpreter::kLoopDepth;
  if (depth < 0 || depth >= interpreter::kMaxLoopFrames) {
    interpreter::kReportScriptError(interpreter::kErrorLoopFramesFull, 0);
    return SkipToMatchingEndWhile(own);
  }
  vdk::guest::StackLocal<ScriptValue> local;
  PrepareLocal(local.address());
  const vdk::GuestPtr<interpreter::LoopFrame> frame = interpreter::kLoopFrames + depth;
  frame->condition = first;
  frame->while_node = own;
  const uint32_t next = kEvaluateScriptNode(owner, first, local.address());
  if (static_cast<int32_t>(uint32_t{local->word[0]}) == 0) return SkipToMatchingEndWhile(own);
  frame->body = next;
  *interpreter::kLoopDepth = depth + 1;
  StoreStatus(result, 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 34, ProcWhile);

uint32_t ProcEndWhile(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcEndWhile">();
  const int32_t depth = *interpreter::kLoopDepth;
  if (depth <= 0 || depth > interpreter::kMaxLoopFrames) return first;
  const vdk::GuestPtr<interpreter::LoopFrame> frame = interpreter::kLoopFrames + (depth - 1);
  vdk::guest::StackLocal<ScriptValue> local;
  kEvaluateScriptNode(owner, frame->condition, local.address());
  if (uint32_t{local->word[0]} != 0) return frame->body;
  *interpreter::kLoopDepth = depth - 1;
  return first;
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 36, ProcEndWhile);

}  // namespace tavo::script::view_control

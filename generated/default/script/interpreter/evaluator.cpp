// The evaluator: one node dispatched through the image's node-handler table, and the walks that
// find the end of a subtree, of a list of siblings and of a call's arguments.
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

// Evaluation and walking share one view of a script: a flat array of nodes in which a node's
// children follow it at a greater depth. EvaluateScriptNode picks a handler by the node's type and
// passes on the next node that handler answers, while the skip walks compare depth bytes without
// evaluating anything. Walks read through the extent holding their start, and a read outside it,
// or past the run's work bound, gives an end-of-list node, so they stop there.
inline constexpr vdk::guest::EntrySet<kEvaluateScriptNode, kEvaluateFirstOperand> kEvaluateEntries;

// Evaluations nested inside one another: compiled scripts nest by their depth byte (at most 255
// levels), so a deeper nesting is a malformed script that would exhaust the stacks.
constexpr uint32_t kMaxEvaluationNesting = 512;
// Tested before it is raised, so at most 512 handlers are active at once and the 513th nested
// evaluation is refused.
uint32_t evaluation_nesting = 0;

class NestingScope {
 public:
  NestingScope() { ++evaluation_nesting; }
  // Runs on a normal return and on exception unwinding alike, which keeps the count balanced.
  ~NestingScope() { --evaluation_nesting; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;
};

}  // namespace

void StoreStatus(uint32_t result, uint32_t status) {
  const ValueRef value(result);
  value->word[0] = status;
  value->type = kStatusValue;
}

uint32_t EvaluateScriptNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kEvaluateEntries);
  // No error is reported here because ChargeRunWork already does so when the bound is first
  // passed.
  if (!ChargeRunWork(1)) {
    StoreStatus(result, kStatusEndOfList);
    return node;
  }
  const NodeArrayExtent extent = FindNodeArray(node);
  if (!extent.Contains(node)) {
    kReportScriptError(kErrorNodeOutsideScript, 0);
    StoreStatus(result, kStatusEndOfList);
    return node;
  }
  const uint8_t type = vdk::guest::At<ScriptNode>(node).type;
  const uint32_t handler =
      type < kNodeTypeCount
          ? uint32_t{vdk::guest::At<vdk::be_u32>(kNodeHandlerTable.EntryAddress(type))}
          : 0;
  if (!HandlerServed(handler)) [[unlikely]] {
    kReportScriptError(kErrorBadNodeType, 0);
    StoreStatus(result, kStatusEndOfList);
    return node;
  }
  if (evaluation_nesting >= kMaxEvaluationNesting) {
    kReportScriptError(kErrorEvaluationTooDeep, 0);
    StoreStatus(result, kStatusEndOfList);
    return node;
  }
  // Lives until the handler has returned, so evaluations the handler starts count as nested.
  const NestingScope nesting;
  return vdk::guest::Call<NodeHandlerFn>(handler, owner, node, result);
}
VDK_GUEST_FUNCTION(kEvaluateEntries, EvaluateScriptNode);

uint32_t SkipSubtree(uint32_t node) {
  vdk::guest::Enter(kSkipSubtree);
  const NodeArrayExtent extent = FindNodeArray(node);
  const uint8_t depth = extent.Read(node).depth;
  uint32_t cur = node + kNodeSize;
  for (;;) {
    const NodeView next = extent.Read(cur);
    // With depths 2, 3, 4, 3, 2 and a start at the first node, the walk passes three nodes and
    // answers the fifth.
    if (next.depth <= depth || next.type == kEndOfListNode) return cur;
    cur += kNodeSize;
  }
}
VDK_GUEST_FUNCTION(kSkipSubtree, SkipSubtree);

uint32_t SkipToBlockEnd(uint32_t node) {
  vdk::guest::Enter(kSkipToBlockEnd);
  const NodeArrayExtent extent = FindNodeArray(node);
  const uint8_t depth = extent.Read(node).depth;
  uint32_t cur = node + kNodeSize;
  for (;;) {
    const NodeView next = extent.Read(cur);
    // Strictly less, so siblings of equal depth are passed: in depths 3, 4, 3, 2 a start at the
    // first node answers the fourth.
    if (next.depth < depth || next.type == kEndOfListNode) return cur;
    cur += kNodeSize;
  }
}
VDK_GUEST_FUNCTION(kSkipToBlockEnd, SkipToBlockEnd);

uint32_t SkipCallArguments(uint32_t first) {
  vdk::guest::Enter(kSkipCallArguments);
  // The call sits directly before its first argument; if it has none, first is already no deeper
  // than the call and is answered at once.
  const uint32_t call = first - kNodeSize;
  const NodeArrayExtent extent = FindNodeArray(call);
  const uint8_t depth = extent.Read(call).depth;
  uint32_t cur = first;
  for (;;) {
    const NodeView next = extent.Read(cur);
    if (next.depth <= depth || next.type == kEndOfListNode) return cur;
    cur += kNodeSize;
  }
}
VDK_GUEST_FUNCTION(kSkipCallArguments, SkipCallArguments);

uint32_t IsNodeAtDepth(uint32_t node, uint8_t depth) {
  vdk::guest::Enter(kIsNodeAtDepth);
  // A node outside every array reads as depth 0, so it matches a depth of 0.
  return ReadScriptNode(node).depth == depth ? 1 : 0;
}
VDK_GUEST_FUNCTION(kIsNodeAtDepth, IsNodeAtDepth);

uint32_t CachedSkipToBlockEnd(uint32_t start, uint32_t node) {
  vdk::guest::Enter<"CachedSkipToBlockEnd">();
  const NodeArrayExtent extent = FindNodeArray(node);
  const NodeView cached = extent.Read(node);
  // A hit ignores start, so callers have to pair a node with the same start each time.
  if (extent.HoldsSkip(node, cached.span)) return node + kNodeSize * cached.span;
  const uint32_t end = SkipToBlockEnd(start + kNodeSize);
  // A distance the 16-bit cache cannot hold (or one backwards) is not cached.
  const int32_t distance = static_cast<int32_t>(end - node) >> 3;
  if (distance > 0 && distance <= static_cast<int32_t>(kMaxWalkNodes)) {
    extent.WriteSpan(node, static_cast<uint16_t>(distance));
  }
  return end;
}

}  // namespace tavo::script::interpreter

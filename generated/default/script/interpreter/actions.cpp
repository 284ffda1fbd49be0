// Multi-frame actions (started once, stepped every frame until finished) and sub-script calls,
// both kept in place across frames by the running instance's suspension table.
//
// Bounds: an action index past the action table, or an entry whose start or step handler no
// function serves, is a script error (status 0, the arguments passed over; a step ends the
// action); sub-scripts nest at most kMaxSubScriptDepth deep (a sub-script that calls itself
// is reported and yields status 0 at the level past the bound).
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;

inline constexpr Entry<0x82264E48, NodeHandlerFn> kRunActionNode;
inline constexpr Entry<0x82264DE0,
                       uint32_t(uint32_t owner, uint32_t first, uint32_t index, uint32_t result)>
    kStartAction;
inline constexpr Entry<0x82265668, NodeHandlerFn> kCallSubScriptNode;
inline constexpr Entry<0x822654E0,
                       uint32_t(uint32_t owner, uint32_t call, uint32_t result, uint32_t ref)>
    kRunSubScript;

// Depth is compared before it is raised, so a call made at depth 31 still runs, at depth 32, and
// the next one inside it is refused.
constexpr uint8_t kMaxSubScriptDepth = 32;

// Call this only once HasSuspensionTable has confirmed the instance; both users test that first.
vdk::GuestPtr<SuspensionTable> TableOf(uint32_t instance) {
  return InstanceRef(instance)->suspensions;
}

// The node after an action's arguments, its distance cached in the node's span.
uint32_t ActionEnd(uint32_t node) {
  // The distance counts the action node itself: with three argument nodes the walk ends at node +
  // 4 * kNodeSize, 4 is written as the span, and a later pass reaches the same end without
  // walking, provided HoldsSkip accepts it.
  const NodeArrayExtent extent = FindNodeArray(node);
  const uint16_t span = extent.Read(node).span;
  if (extent.HoldsSkip(node, span)) return node + kNodeSize * span;
  const uint32_t end = SkipCallArguments(node + kNodeSize);
  const uint32_t distance = (end - node) / kNodeSize;
  // A distance above kMaxWalkNodes is left uncached, so such a call is walked again each time; the
  // bound is tested before the value is narrowed to 16 bits.
  if (distance <= kMaxWalkNodes) extent.WriteSpan(node, static_cast<uint16_t>(distance));
  return end;
}

}  // namespace

// Runs one step of the action and hands back the handler's status unmasked; the callers here keep
// only its low byte. Errors answer kStatusActionDone rather than 0.
uint32_t StepAction(uint32_t owner, uint32_t index) {
  vdk::guest::Enter(kStepAction);
  if (index >= kActionStepTable.count) {
    kReportScriptError(kErrorBadBuiltinIndex, 0);
    return kStatusActionDone;
  }
  const uint32_t step = At<vdk::be_u32>(kActionStepTable.EntryAddress(index));
  if (!HandlerServed(step)) [[unlikely]] {
    kReportScriptError(kErrorIndexNotServedA, 0);
    return kStatusActionDone;
  }
  return vdk::guest::Call<ActionStepFn>(step, owner, index);
}
VDK_GUEST_FUNCTION(kStepAction, StepAction);

// Expects first to be the node after the action node, which is why its error paths use
// SkipCallArguments directly and leave the cached span alone. It has its own guest entry, so it
// checks the index and handler itself instead of relying on RunActionNode.
uint32_t StartAction(uint32_t owner, uint32_t first, uint32_t index, uint32_t result) {
  vdk::guest::Enter(kStartAction);
  if (index >= kActionStartTable.count) {
    kReportScriptError(kErrorBadBuiltinIndex, 0);
    StoreStatus(result, 0);
    return SkipCallArguments(first);
  }
  const uint32_t start = At<vdk::be_u32>(kActionStartTable.EntryAddress(index));
  if (!HandlerServed(start)) [[unlikely]] {
    kReportScriptError(kErrorIndexNotServedA, 0);
    StoreStatus(result, 0);
    return SkipCallArguments(first);
  }
  // The start handler consumes the arguments and returns the node after them. The first step
  // follows at once, so an action can finish in the frame that started it, and the step's status
  // replaces whatever the start handler left in result.
  const uint32_t next = vdk::guest::Call<ActionStartFn>(start, owner, first, index, result);
  StoreStatus(result, StepAction(owner, index) & 0xFF);
  return next;
}
VDK_GUEST_FUNCTION(kStartAction, StartAction);

// Steps the action if the lookup finds an open suspension for it, otherwise claims a free entry
// and starts it. Index and handlers are checked before the suspension table is touched, so a
// refused action leaves the table as it was.
uint32_t RunActionNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kRunActionNode);
  const uint32_t index = At<ScriptNode>(node).payload;
  if (index >= kActionStartTable.count) {
    kReportScriptError(kErrorBadBuiltinIndex, 0);
    StoreStatus(result, 0);
    return ActionEnd(node);
  }
  // A command without both of its handlers never opens a suspension.
  if (!HandlerServed(At<vdk::be_u32>(kActionStartTable.EntryAddress(index))) ||
      !HandlerServed(At<vdk::be_u32>(kActionStepTable.EntryAddress(index)))) [[unlikely]] {
    kReportScriptError(kErrorIndexNotServedA, 0);
    StoreStatus(result, 0);
    return ActionEnd(node);
  }
  const uint32_t instance = *kCurrentInstance;
  if (!HasSuspensionTable(instance)) {
    StoreStatus(result, 0);
    kReportScriptError(kErrorNoSuspensionEntry, 0);
    return ActionEnd(node);
  }
  const vdk::GuestPtr<SuspensionTable> table = TableOf(instance);
  const uint8_t rule = *kCurrentRule;
  const uint32_t key = *kSubScriptDepth != 0 ? uint32_t{*kInnermostSubScript} : node;
  // Both searches report failure with a value at or past the capacity, so open is usable as an
  // entry index only after the comparison.
  uint32_t open = kFindSuspensionOfNode(instance, rule, key);
  table->current = static_cast<uint8_t>(open);
  if (open < table->capacity) {
    // A step is given no argument nodes, so on this path the arguments are passed over, not bound
    // again.
    const uint32_t end = ActionEnd(node);
    StoreStatus(result, StepAction(owner, index) & 0xFF);
    *kActionRan = 1;
    return end;
  }
  kReleaseSuspensionsAfter(instance, rule);
  open = kFindFreeSuspension(instance);
  // The current entry has to be selected and opened before StartAction runs, because
  // BindActionArguments stores the evaluated arguments in the current entry's slots.
  table->current = static_cast<uint8_t>(open);
  if (open >= table->capacity) {
    StoreStatus(result, 0);
    kReportScriptError(kErrorNoSuspensionEntry, 0);
    return ActionEnd(node);
  }
  kOpenSuspension(instance, rule, node);
  *kActionRan = 1;
  return StartAction(owner, node + kNodeSize, index, result);
}
VDK_GUEST_FUNCTION(kRunActionNode, RunActionNode);

// Runs the statement list of a sub-script from its position cell. The word at ref is the address
// of the first-node cell and the word at ref + 4 that of the position cell. The result is the node
// after the call when the list ended, asked for a restart or could not be run; otherwise it is the
// call node itself.
uint32_t RunSubScript(uint32_t owner, uint32_t call, uint32_t result, uint32_t ref) {
  vdk::guest::Enter(kRunSubScript);
  if (*kSubScriptDepth >= kMaxSubScriptDepth) {
    kReportScriptError(kErrorSubScriptTooDeep, 0);
    StoreStatus(result, 0);
    return call + kNodeSize;
  }
  // The reference and its cells come from the script: the first-node cell must hold a node of a
  // node array, and the position cell nothing yet or such a node, else nothing is written.
  uint32_t first_node = 0;
  uint32_t position = 0;
  uint32_t first_cell = 0;
  uint32_t position_cell = 0;
  // The order matters: each cell is read only after its own address was read successfully. Failing
  // here needs no undoing, since the depth and the innermost call are still unchanged.
  if (!TryReadScriptWord(ref, first_cell) || !TryReadScriptWord(ref + 4, position_cell) ||
      !TryReadScriptWord(first_cell, first_node) || !TryReadScriptWord(position_cell, position) ||
      !FindNodeArray(first_node).Contains(first_node) ||
      (position != 0 && !FindNodeArray(position).Contains(position))) {
    kReportScriptError(kErrorBadScriptAddress, 0);
    StoreStatus(result, 0);
    return call + kNodeSize;
  }
  // Kept in a local so that nested calls unwind correctly: every exit below puts the enclosing
  // call back.
  const uint32_t saved = *kInnermostSubScript;
  *kInnermostSubScript = call;
  *kSubScriptDepth = static_cast<uint8_t>(*kSubScriptDepth + 1);
  const uint32_t instance = *kCurrentInstance;
  const bool has_table = HasSuspensionTable(instance);
  const vdk::GuestPtr<SuspensionTable> table =
      has_table ? TableOf(instance) : vdk::GuestPtr<SuspensionTable>(0u);
  const uint8_t rule = *kCurrentRule;
  const auto restart_position = [&] { At<vdk::be_u32>(position_cell) = first_node; };
  // Without a table, open is just a filler 0; has_table is tested ahead of each use, so the null
  // table pointer is never followed.
  uint32_t open = has_table ? kFindSuspension(instance, rule) : 0;
  if (!has_table || open >= table->capacity || kResumeSuspension(instance, open) != call) {
    restart_position();
  }
  RunStatementList(owner, At<vdk::be_u32>(position_cell), result);
  const uint32_t status = ValueRef(result)->word[0] & 0xFF;
  *kSubScriptDepth = static_cast<uint8_t>(*kSubScriptDepth - 1);
  // End of list is tested first, so it wins if both bits are set. It clears the status to 0,
  // whereas a restart leaves the list's status in result for the caller to see.
  if ((status & kStatusEndOfList) != 0) {
    restart_position();
    StoreStatus(result, 0);
    *kInnermostSubScript = saved;
    return call + kNodeSize;
  }
  if ((status & kStatusRestart) != 0) {
    restart_position();
    *kInnermostSubScript = saved;
    return call + kNodeSize;
  }
  open = has_table ? kFindSuspension(instance, rule) : 0;
  if (has_table && open < table->capacity) {
    const uint32_t resumed = kResumeSuspension(instance, open);
    if (ReadScriptNode(resumed).type != kActionNode) {
      At<vdk::be_u32>(position_cell) = resumed;
      kCloseSuspension(instance);
      kOpenSuspension(instance, rule, call);
    }
  }
  *kInnermostSubScript = saved;
  return call;
}
VDK_GUEST_FUNCTION(kRunSubScript, RunSubScript);

uint32_t CallSubScriptNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallSubScriptNode);
  return RunSubScript(owner, node, result, At<ScriptNode>(node).payload);
}
VDK_GUEST_FUNCTION(kCallSubScriptNode, CallSubScriptNode);

}  // namespace tavo::script::interpreter

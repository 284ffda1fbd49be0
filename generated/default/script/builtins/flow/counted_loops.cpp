// Counted loops: a begin-loop call taking a count and an end-loop call closing the body, two
// ordinary procedure calls of one statement list matched by scanning the nodes, and a procedure
// that leaves enclosing loops. The open loops live on one global stack (flow/loop_records.h).
//
// The stack is guarded against scripts: a loop is never opened past the stack's 56 entries, a
// begin-loop call already open on the stack (a body the list left and entered again) reopens its
// own entry instead of growing the stack, and a loop entry is only jumped to from a call of the
// node array that opened it, at or before the call, so no stale entry of another script sends
// the list into foreign nodes.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/flow/loop_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

using interpreter::FindNodeArray;
using interpreter::NodeArrayExtent;
using interpreter::NodeView;
using vdk::guest::Entry;

inline constexpr Entry<0x82241060, uint32_t(uint32_t loop_node)> kSkipLoopBody;
inline constexpr Entry<0x822410F0, uint32_t(uint32_t owner, uint32_t first)> kBeginLoop;
inline constexpr Entry<0x82241180, uint32_t(uint32_t owner, uint32_t first)> kEndLoop;
inline constexpr Entry<0x822411D8, uint32_t(uint32_t owner, uint32_t first)> kExitLoops;

// The depth as the stack can hold it.
int32_t Depth() {
  const int32_t depth = *kCountedLoopDepth;
  if (depth < 0) return 0;
  return depth > kMaxCountedLoops ? kMaxCountedLoops : depth;
}

void ReportFault(uint16_t code) {
  interpreter::kReportScriptError(code, 0);
}

// True when a loop entry's node lies in the caller's node array at or before the caller.
bool BelongsHere(const NodeArrayExtent& here, uint32_t loop_node, uint32_t caller) {
  return here.Contains(loop_node) && loop_node <= caller;
}

}  // namespace

// The node after the end-loop call that balances the begin-loop call N, or the first end-of-list
// node on the way (the end of N's node array reads as one). The distance is cached in N's +4.
uint32_t SkipLoopBody(uint32_t loop_node) {
  vdk::guest::Enter(kSkipLoopBody);
  const NodeArrayExtent extent = FindNodeArray(loop_node);
  if (!extent.Contains(loop_node)) return loop_node + interpreter::kNodeSize;
  const NodeView start = extent.Read(loop_node);
  if (start.span != 0) {
    const uint32_t cached = loop_node + interpreter::kNodeSize * start.span;
    // A cache that leaves the node array is not the distance this call wrote: scan again.
    if (extent.Contains(cached) || cached == extent.end()) return cached;
  }
  int32_t level = 0;
  uint32_t node = loop_node;
  uint32_t walked = 0;
  for (;;) {
    const NodeView view = extent.Read(node);
    if (view.type == interpreter::kEndOfListNode) break;
    if (interpreter::IsProcedureCallNode(view)) {
      if (view.payload == kBeginLoopIndex) ++level;
      if (view.payload == kEndLoopIndex && --level <= 0) {
        node += interpreter::kNodeSize;
        ++walked;
        break;
      }
    }
    node += interpreter::kNodeSize;
    ++walked;
  }
  if (walked <= interpreter::kMaxWalkNodes) {
    extent.WriteSpan(loop_node, static_cast<uint16_t>(walked));
  }
  return node;
}
VDK_GUEST_FUNCTION(kSkipLoopBody, SkipLoopBody);

uint32_t BeginLoop(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kBeginLoop);
  const uint32_t own_node = first - interpreter::kNodeSize;
  ArgumentReader arguments(owner, first);
  const int32_t count = static_cast<int32_t>(arguments.RawWord());

  int32_t depth = Depth();
  // A loop already open (its list ended inside the body and runs it again) takes its own entry
  // back; the entries above it were left open by the same pass.
  for (int32_t level = 0; level < depth; ++level) {
    if (kLoopStack->loop_node[level] == own_node) {
      depth = level;
      break;
    }
  }
  if (depth >= kMaxCountedLoops) {
    ReportFault(interpreter::kErrorLoopStackFull);
    *kCountedLoopDepth = depth;
    return SkipLoopBody(own_node);
  }
  kLoopStack->loop_node[depth] = own_node;
  kLoopStack->remaining[depth] = count;
  if (count == 0) {
    *kCountedLoopDepth = depth;
    return SkipLoopBody(own_node);
  }
  kLoopStack->body_start[depth] = arguments.next();
  *kCountedLoopDepth = depth + 1;
  return arguments.next();
}
VDK_GUEST_FUNCTION(kBeginLoop, BeginLoop);

uint32_t EndLoop(uint32_t /*owner*/, uint32_t first) {
  vdk::guest::Enter(kEndLoop);
  const int32_t depth = Depth();
  if (depth == 0) return first;
  const uint32_t own_node = first - interpreter::kNodeSize;
  const uint32_t loop_node = kLoopStack->loop_node[depth - 1];
  if (!BelongsHere(FindNodeArray(own_node), loop_node, own_node)) {
    // The innermost loop was opened by another script: close it without jumping there.
    ReportFault(interpreter::kErrorLoopOutsideScript);
    *kCountedLoopDepth = depth - 1;
    return first;
  }
  // Counted down with the console's 32-bit wrap: the most negative count becomes the largest.
  const int32_t remaining =
      static_cast<int32_t>(static_cast<uint32_t>(int32_t{kLoopStack->remaining[depth - 1]}) - 1u);
  kLoopStack->remaining[depth - 1] = remaining;
  if (remaining > 0) return kLoopStack->body_start[depth - 1];
  *kCountedLoopDepth = depth - 1;
  return first;
}
VDK_GUEST_FUNCTION(kEndLoop, EndLoop);

uint32_t ExitLoops(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kExitLoops);
  ArgumentReader arguments(owner, first);
  int32_t levels = static_cast<int32_t>(arguments.RawWord());
  const int32_t depth = Depth();
  if (depth <= 0) return arguments.next();
  if (levels < 0) levels = 0;
  if (levels > depth - 1) levels = depth - 1;
  const uint32_t own_node = first - interpreter::kNodeSize;
  const uint32_t loop_node = kLoopStack->loop_node[depth - levels - 1];
  *kCountedLoopDepth = depth - levels - 1;
  if (!BelongsHere(FindNodeArray(own_node), loop_node, own_node)) {
    // The loop to leave was opened by another script: the loops are closed and the list ends.
    ReportFault(interpreter::kErrorLoopOutsideScript);
    return interpreter::kSkipToBlockEnd(own_node);
  }
  return SkipLoopBody(loop_node);
}
VDK_GUEST_FUNCTION(kExitLoops, ExitLoops);

}  // namespace tavo::script::builtins

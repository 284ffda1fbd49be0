// The work bound of one script run: every node evaluated and every node a walk reads inside a
// run costs one unit. A run that would go on for ever, or that nests walks over its whole array at
// every level, stops at the bound with one script error: from then on every node of the run reads
// as an end-of-list node and evaluates to status 16, so each walk and list ends at once.
//
// A run that ends at the bound, or that an error unwinds, leaves the loops it opened half-way:
// the outermost scope then puts the while-loop and counted-loop depths back to what they were
// when the run began, so a stopped run leaves no open loop for later scripts to meet.
#include <exception>

#include "script/builtins/flow/loop_records.h"
#include "script/interpreter/interpreter_internal.h"

namespace tavo::script::interpreter {

detail::RunWork detail::run_work;

RunScope::RunScope() {
  detail::RunWork& work = detail::run_work;
  if (work.scopes++ == 0) {
    work.used = 0;
    work.exhausted = false;
    work.unwinding_at_start = std::uncaught_exceptions();
    work.while_depth = *kLoopDepth;
    work.counted_loop_depth = *builtins::kCountedLoopDepth;
  }
}

RunScope::~RunScope() {
  detail::RunWork& work = detail::run_work;
  if (--work.scopes != 0) return;
  if (work.exhausted || std::uncaught_exceptions() > work.unwinding_at_start) {
    *kLoopDepth = work.while_depth;
    *builtins::kCountedLoopDepth = work.counted_loop_depth;
  }
}

bool detail::ExhaustRunWork() {
  run_work.exhausted = true;
  kReportScriptError(kErrorRunTooLong, 0);
  return false;
}

void SetMaxRunWork(uint32_t units) {
  detail::run_work.limit = units == 0 ? kDefaultMaxRunWork : units;
}

}  // namespace tavo::script::interpreter

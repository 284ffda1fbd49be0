// The work bound of one script run: every node evaluated and every node a walk reads inside a
// run costs one unit. A run that would go on for ever, or that nests walks over its whole array at
// every level, stops at the bound with one script error: from then on every node of the run reads
// as an end-of-list node and evaluates to status 16, so each walk and list ends at once.
#include "script/interpreter/interpreter_internal.h"

namespace tavo::script::interpreter {
namespace {

struct RunWork {
  uint32_t scopes = 0;
  uint64_t used = 0;
  uint64_t limit = kDefaultMaxRunWork;
  bool exhausted = false;
};

RunWork& Work() {
  static RunWork work;
  return work;
}

}  // namespace

RunScope::RunScope() {
  RunWork& work = Work();
  if (work.scopes++ == 0) {
    work.used = 0;
    work.exhausted = false;
  }
}

RunScope::~RunScope() {
  --Work().scopes;
}

bool ChargeRunWork(uint32_t units) {
  RunWork& work = Work();
  if (work.scopes == 0) return true;  // outside a run, walks are bounded by their array
  if (work.exhausted) return false;
  work.used += units;
  if (work.used <= work.limit) return true;
  work.exhausted = true;
  kReportScriptError(kErrorRunTooLong, 0);
  return false;
}

bool RunWorkExhausted() {
  const RunWork& work = Work();
  return work.scopes != 0 && work.exhausted;
}

void SetMaxRunWork(uint32_t units) {
  Work().limit = units == 0 ? kDefaultMaxRunWork : units;
}

}  // namespace tavo::script::interpreter

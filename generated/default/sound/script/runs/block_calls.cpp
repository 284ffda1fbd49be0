// Nested block calls: a block of the script's block table run on a cursor of its own, with its
// stack from the scratch arena and the caller's argument area as its locals; the return
// instruction; the new-string handler the extended lookup serves for code 101.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/log_once.h>

#include "sound/framework/memory/sound_memory_api.h"
#include "sound/script/runs/block_calls_api.h"
#include "sound/script/cursor/cursor_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/runs/script_runs_api.h"

namespace tavo::sound::script {
namespace {

thread_local uint32_t nested_runs = 0;

// Gives the nested run's stack back however the run ends, an exception leaving it included.
class NestedCursorRelease {
 public:
  explicit NestedCursorRelease(CursorPtr cursor) : cursor_(cursor) {}
  ~NestedCursorRelease() { ReleaseScriptCursorStack(cursor_); }
  NestedCursorRelease(const NestedCursorRelease&) = delete;
  NestedCursorRelease& operator=(const NestedCursorRelease&) = delete;

 private:
  CursorPtr cursor_;
};

// Runs the block whose index follows the instruction word as a nested run; the caller goes on
// after the 8-byte instruction whatever happens inside.
void CallBlock(CursorPtr parent, bool keep_scopes, ScriptCodeHalf half) {
  const uint32_t position = parent->read_position;
  const uint32_t index = ScriptCodeWord(parent, position + 4);
  parent->read_position = position + 8;
  const NestedBlockCallScope nesting;
  if (!nesting.entered()) return;
  const uint32_t depth = parent->call_depth + 1;
  vdk::guest::StackLocal<SoundScriptCursor> local;
  const CursorPtr child(local.address());
  child->handler_lookup = parent->handler_lookup;
  child->host_object = parent->host_object;
  if (keep_scopes) {
    child->first_scope = parent->first_scope;
    child->second_scope = parent->second_scope;
  }
  const NestedCursorRelease release(child);
  if (PrepareBlockRun(child, parent, index) == 0) return;
  // The child's locals are the caller's stack, which the script writes.
  child->locals_from_script = 1;
  child->call_depth = depth;
  child->instructions_left = parent->instructions_left;
  RunScriptCursorLoop(child, half);
  parent->instructions_left = child->instructions_left;
}

}  // namespace

NestedBlockCallScope::NestedBlockCallScope() : entered_(nested_runs < kMaxNestedBlockDepth) {
  if (entered_) {
    ++nested_runs;
    return;
  }
  VDK_LOG_WARN_ONCE(framework::SoundLog(),
                    "sound script: block calls nested deeper than {}; the call is skipped",
                    kMaxNestedBlockDepth);
}

NestedBlockCallScope::~NestedBlockCallScope() {
  if (entered_) --nested_runs;
}

uint32_t NestedBlockCallDepth() {
  return nested_runs;
}

void ScriptOpCallBlock(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpCallBlock);
  CallBlock(cursor, true, ScriptCodeHalf::kLow);
}
VDK_GUEST_FUNCTION(kScriptOpCallBlock, ScriptOpCallBlock);

// Without the name scopes (named arguments fail inside), and with the operation code in the
// instruction word's upper half.
void ScriptOpCallBlockIsolated(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpCallBlockIsolated);
  CallBlock(cursor, false, ScriptCodeHalf::kHigh);
}
VDK_GUEST_FUNCTION(kScriptOpCallBlockIsolated, ScriptOpCallBlockIsolated);

// Ends the run (a nested run goes back to its caller).
void ScriptOpReturn(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpReturn);
  cursor->read_position = cursor->end_position + 256;
}
VDK_GUEST_FUNCTION(kScriptOpReturn, ScriptOpReturn);

void ScriptOpNewStringForward(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpNewStringForward);
  ScriptOpNewString(cursor);
}
VDK_GUEST_FUNCTION(kScriptOpNewStringForward, ScriptOpNewStringForward);

}  // namespace tavo::sound::script

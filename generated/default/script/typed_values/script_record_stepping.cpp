// The stepping of an object's two script instances by the object layer, the interpreter's
// registration with the error records, an empty level hook, and the two steps the refresh of the
// flagged objects runs on an object's script record.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/typed_values/script_records_api.h"
#include "script/typed_values/typed_values_api.h"

namespace tavo::script::typed_values {

namespace {

using HolderRef = vdk::GuestPtr<interpreter::ScriptHolder>;

// Marks which instance steps (1: the one at +4), then runs it; 0 without one.
uint8_t Step(uint32_t owner, bool first) {
  const HolderRef holder(interpreter::VariableHolderOf(owner));
  if (holder.address() == 0) return 0;
  holder->running_second = first ? 1 : 0;
  const uint32_t instance =
      (first ? holder->second_instance : holder->first_instance).get().address();
  if (instance == 0) return 0;
  return static_cast<uint8_t>(interpreter::kRunScriptInstance(owner, instance));
}

}  // namespace

void EmptyLevelHook() {
  vdk::guest::Enter(kEmptyLevelHook);
}
VDK_GUEST_FUNCTION(kEmptyLevelHook, EmptyLevelHook);

void RegisterScriptErrorModule() {
  vdk::guest::Enter(kRegisterScriptErrorModule);
  if (*interpreter::kInterpreterErrorModule != errors::kUnregisteredModule) return;
  *interpreter::kInterpreterErrorModule = errors::kInitErrorRecords();
}
VDK_GUEST_FUNCTION(kRegisterScriptErrorModule, RegisterScriptErrorModule);

// The refresh of the flagged objects hands each one's script record to these two steps; neither
// asks anything of the record, so the record and the object stay as they are.
void ScriptObjectStepA(uint32_t /*item_word*/) {
  vdk::guest::Enter(kScriptObjectStepA);
}
VDK_GUEST_FUNCTION(kScriptObjectStepA, ScriptObjectStepA);

void ScriptObjectStepB(uint32_t /*item_word*/) {
  vdk::guest::Enter(kScriptObjectStepB);
}
VDK_GUEST_FUNCTION(kScriptObjectStepB, ScriptObjectStepB);

uint8_t RunFirstRunner(uint32_t owner) {
  vdk::guest::Enter(kRunFirstRunner);
  return Step(owner, true);
}
VDK_GUEST_FUNCTION(kRunFirstRunner, RunFirstRunner);

uint8_t RunSecondRunner(uint32_t owner) {
  vdk::guest::Enter(kRunSecondRunner);
  return Step(owner, false);
}
VDK_GUEST_FUNCTION(kRunSecondRunner, RunSecondRunner);

}  // namespace tavo::script::typed_values

// The one routine through which built-ins and the object layer move a script instance to another
// state.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/builtins_api.h"
#include "script/builtins/flow/loop_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {

void ChangeScriptState(uint32_t instance, uint32_t state, uint32_t keep_going) {
  vdk::guest::Enter(kChangeScriptState);
  if (vdk::GuestPtr<interpreter::ScriptInstance>(instance)->state.get().address() == state) return;
  const uint32_t switched = interpreter::kSwitchScriptState(instance, state);
  if (static_cast<uint8_t>(switched) != 0 && static_cast<uint8_t>(keep_going) == 0) {
    *kCountedLoopDepth = 0;
    interpreter::kSetProcedureStatus(interpreter::kStatusRestart);
  }
}
VDK_GUEST_FUNCTION(kChangeScriptState, ChangeScriptState);

}  // namespace tavo::script::builtins

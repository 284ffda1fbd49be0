// The one routine through which built-ins and the object layer move a script instance to another
// state, and the empty built-ins the image's tables use for indexes that do nothing.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/builtin_arguments.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/builtins_loop_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;

inline constexpr Entry<0x8223BD30, uint32_t(uint32_t owner, uint32_t first)> kEmptyBuiltin;
inline constexpr vdk::guest::EntrySet<kEmptyBuiltin, 0x8223C6A0> kEmptyBuiltins;
inline constexpr Entry<0x8223BDD0, uint32_t(uint32_t owner, uint32_t first)>
    kDiscardArgumentBuiltin;
inline constexpr vdk::guest::EntrySet<kDiscardArgumentBuiltin, 0x8223C6A8> kDiscardArgumentBuiltins;

}  // namespace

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

// Returns the first argument node: the call continues after its call node.
uint32_t EmptyBuiltin(uint32_t /*owner*/, uint32_t first) {
  vdk::guest::Enter(kEmptyBuiltins);
  return first;
}
VDK_GUEST_FUNCTION(kEmptyBuiltins, EmptyBuiltin);

// Evaluates one argument (its effects happen) and drops its value.
uint32_t DiscardArgumentBuiltin(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kDiscardArgumentBuiltins);
  ArgumentReader arguments(owner, first);
  arguments.Any();
  return arguments.next();
}
VDK_GUEST_FUNCTION(kDiscardArgumentBuiltins, DiscardArgumentBuiltin);

}  // namespace tavo::script::builtins

// Script state procedures: a script puts the base or the priority instance (or both) of its own
// object or of a named object into another state. The running statement list restarts only when
// the instance switched is the one running now.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/builtins/builtins_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"

namespace tavo::script::builtins {

namespace {

using interpreter::ScriptHolder;
using HolderRef = vdk::GuestPtr<ScriptHolder>;

inline constexpr vdk::guest::Entry<0x82245688, uint32_t(uint32_t owner, uint32_t first)>
    kSetObjectBaseState;
inline constexpr vdk::guest::Entry<0x82245730, uint32_t(uint32_t owner, uint32_t first)>
    kSetObjectPriorityState;
inline constexpr vdk::guest::Entry<0x822457B8, uint32_t(uint32_t owner, uint32_t first)>
    kSetOwnBaseState;
inline constexpr vdk::guest::Entry<0x82245818, uint32_t(uint32_t owner, uint32_t first)>
    kSetOwnPriorityState;
inline constexpr vdk::guest::Entry<0x82245870, uint32_t(uint32_t owner, uint32_t first)>
    kSetOwnStates;

enum class Instance { kBase, kPriority };

// The holder byte +16 is 1 while the base instance runs, 0 while the priority one runs.
bool Running(HolderRef holder, Instance which) {
  const bool base_running = holder->running_second != 0;
  return which == Instance::kBase ? base_running : !base_running;
}

uint32_t InstanceOf(HolderRef holder, Instance which) {
  return (which == Instance::kBase ? holder->second_instance : holder->first_instance)
      .get()
      .address();
}

// Switches the instance; a holder without that instance changes nothing.
void Switch(HolderRef holder, Instance which, uint32_t state, uint32_t keep_going) {
  const uint32_t instance = InstanceOf(holder, which);
  if (instance != 0) kChangeScriptState(instance, state, keep_going);
}

// The named-object forms: object, state.
uint32_t SetObjectState(uint32_t owner, uint32_t first, Instance which) {
  ArgumentReader args(owner, first);
  const uint32_t handle = interpreter::ResolveObjectHandle(args.Object());
  const uint32_t holder = interpreter::VariableHolderOf(handle);
  const uint32_t state = args.RawWord();
  if (holder == 0) return args.next();  // no object: the state is evaluated and dropped
  const HolderRef h(holder);
  const uint32_t keep_going = handle == owner && Running(h, which) ? 0 : 1;
  Switch(h, which, state, keep_going);
  return args.next();
}

// The owner's forms: state.
uint32_t SetOwnState(uint32_t owner, uint32_t first, Instance which) {
  ArgumentReader args(owner, first);
  const uint32_t state = args.RawWord();
  const uint32_t holder = interpreter::VariableHolderOf(owner);
  if (holder == 0) return args.next();
  const HolderRef h(holder);
  Switch(h, which, state, Running(h, which) ? 0 : 1);
  return args.next();
}

}  // namespace

uint32_t SetObjectBaseState(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetObjectBaseState);
  return SetObjectState(owner, first, Instance::kBase);
}
VDK_GUEST_FUNCTION(kSetObjectBaseState, SetObjectBaseState);

uint32_t SetObjectPriorityState(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetObjectPriorityState);
  return SetObjectState(owner, first, Instance::kPriority);
}
VDK_GUEST_FUNCTION(kSetObjectPriorityState, SetObjectPriorityState);

uint32_t SetOwnBaseState(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetOwnBaseState);
  return SetOwnState(owner, first, Instance::kBase);
}
VDK_GUEST_FUNCTION(kSetOwnBaseState, SetOwnBaseState);

uint32_t SetOwnPriorityState(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetOwnPriorityState);
  return SetOwnState(owner, first, Instance::kPriority);
}
VDK_GUEST_FUNCTION(kSetOwnPriorityState, SetOwnPriorityState);

uint32_t SetOwnStates(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetOwnStates);
  ArgumentReader args(owner, first);
  const uint32_t base = args.RawWord();
  const uint32_t priority = args.RawWord();
  const uint32_t holder = interpreter::VariableHolderOf(owner);
  if (holder == 0) return args.next();
  const HolderRef h(holder);
  Switch(h, Instance::kBase, base, 0);
  Switch(h, Instance::kPriority, priority, 0);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetOwnStates, SetOwnStates);

}  // namespace tavo::script::builtins

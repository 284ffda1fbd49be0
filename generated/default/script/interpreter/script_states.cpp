// Script states of an instance (the switch and the reset to the initial state), the count of a
// call's direct arguments and of a node list, and the two per-run script parameters.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_script_data_records.h"

namespace tavo::script::interpreter {

// Switches an instance between states and walks script nodes laid out one after another to count
// them. A switch saves the old state before overwriting it, clears the suspension table and points
// the sequence at the new state's first node, or at 0 when the state or its cell is 0; it answers
// 0 only for instance 0. The reset goes through the same switch. Both counters stop at an end
// node, and after kMaxWalkNodes at the latest. The two parameters are shared words that belong to
// no instance.
uint32_t SwitchScriptState(uint32_t instance, uint32_t state) {
  vdk::guest::Enter(kSwitchScriptState);
  if (instance == 0) return 0;
  const InstanceRef i(instance);
  const uint32_t previous = i->state.get().address();
  i->state = vdk::GuestPtr<ScriptState>(state);
  i->previous_state = vdk::GuestPtr<ScriptState>(previous);
  kClearSuspensionTable(instance);
  uint32_t first = 0;
  if (state != 0) {
    const uint32_t cell = vdk::GuestPtr<ScriptState>(state)->sequence_cell;
    if (cell != 0) first = vdk::guest::At<vdk::be_u32>(cell);
  }
  i->sequence_node = first;
  return 1;
}
VDK_GUEST_FUNCTION(kSwitchScriptState, SwitchScriptState);

void ResetScriptInstance(uint32_t instance) {
  vdk::guest::Enter(kResetScriptInstance);
  if (instance == 0) return;
  const InstanceRef i(instance);
  SwitchScriptState(instance, i->initial_state.get().address());
  // The switch has just stored the state from before the reset here; overwriting it makes previous
  // and current state equal, so the old state leaves no trace.
  i->previous_state = i->state;
}
VDK_GUEST_FUNCTION(kResetScriptInstance, ResetScriptInstance);

uint8_t CountCallArguments(uint32_t first) {
  vdk::guest::Enter(kCountCallArguments);
  // The call's own node lies right before its first argument, and its depth is the measure for the
  // walk.
  const uint8_t d = ReadScriptNode(first - kNodeSize).depth;
  uint32_t count = 0;
  uint32_t node = first;
  // Nodes are read inside the call's node array only; past it they read as an end node.
  for (uint32_t walked = 0; walked < kMaxWalkNodes; ++walked, node += kNodeSize) {
    const NodeView n = ReadScriptNode(node);
    if (!(n.depth > d) || n.type == kEndOfListNode) break;
    // Deeper nodes belong to an argument's own subtree and are passed over. With a call at depth 2
    // and following depths 3, 4, 3, 2 the count is 2, and the last node ends the walk.
    if (n.depth == d + 1) ++count;
  }
  return static_cast<uint8_t>(count > 0xFF ? 0xFF : count);
}
VDK_GUEST_FUNCTION(kCountCallArguments, CountCallArguments);

uint16_t CountListNodes(uint32_t cell) {
  vdk::guest::Enter(kCountListNodes);
  if (cell == 0) return 0;
  const uint32_t first = vdk::guest::At<vdk::be_u32>(cell);
  if (first == 0) return 0;
  uint32_t count = 0;
  uint32_t node = first;
  while (count < kMaxWalkNodes) {
    // Counted before the type test, so the end node is included: two nodes and an end node give 3.
    ++count;
    if (ReadScriptNode(node).type == kEndOfListNode) break;
    node += kNodeSize;
  }
  return static_cast<uint16_t>(count);
}
VDK_GUEST_FUNCTION(kCountListNodes, CountListNodes);

void ResetScriptParameters() {
  vdk::guest::Enter(kResetScriptParameters);
  const uint32_t zero = image::kZero.As<vdk::be_u32>()[0];
  kScriptParameterA.As<vdk::be_u32>()[0] = zero;
  kScriptParameterB.As<vdk::be_u32>()[0] = zero;
}
VDK_GUEST_FUNCTION(kResetScriptParameters, ResetScriptParameters);

void SetScriptParameterA(float value) {
  vdk::guest::Enter(kSetScriptParameterA);
  *kScriptParameterA = value;
}
VDK_GUEST_FUNCTION(kSetScriptParameterA, SetScriptParameterA);

void SetScriptParameterB(float value) {
  vdk::guest::Enter(kSetScriptParameterB);
  *kScriptParameterB = value;
}
VDK_GUEST_FUNCTION(kSetScriptParameterB, SetScriptParameterB);

float GetScriptParameterA() {
  vdk::guest::Enter(kGetScriptParameterA);
  return *kScriptParameterA;
}
VDK_GUEST_FUNCTION(kGetScriptParameterA, GetScriptParameterA);

float GetScriptParameterB() {
  vdk::guest::Enter(kGetScriptParameterB);
  return *kScriptParameterB;
}
VDK_GUEST_FUNCTION(kGetScriptParameterB, GetScriptParameterB);

}  // namespace tavo::script::interpreter

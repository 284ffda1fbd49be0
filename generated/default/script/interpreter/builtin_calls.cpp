// Built-in calls: the call nodes of the procedure, function, condition and value-handler tables,
// the procedure status, the pending target and its resolution, and the tables' lookups. An index
// past its table is a script error: the call's arguments are passed over and it yields status 0
// (a procedure), an unchanged value (a function) or false (a condition). An entry whose handler
// no function serves is refused the same way, as the error a handler gives for an index it does
// not serve (39, for a condition 43).
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::At;
using vdk::guest::Entry;

inline constexpr Entry<0x82264C98, NodeHandlerFn> kCallProcedureNode;
inline constexpr Entry<0x82264BF8, NodeHandlerFn> kCallFunctionNode;
inline constexpr Entry<0x82264B98, NodeHandlerFn> kCallConditionNode;
inline constexpr Entry<0x82264B58, NodeHandlerFn> kCallTableANode;
inline constexpr Entry<0x82264C38, NodeHandlerFn> kCallTableBNode;

// The handler word of entry index, or 0 (reported) for an index past the table, an empty entry
// or a handler no function serves (reported as not_served).
[[gnu::always_inline]] inline uint32_t HandlerOf(const vdk::guest::ImageTable& table,
                                                 uint32_t index,
                                                 ScriptError not_served = kErrorIndexNotServedA) {
  const uint32_t handler = TableWord(table, index);
  if (handler == 0) {
    kReportScriptError(kErrorBadBuiltinIndex, 0);
    return 0;
  }
  if (!HandlerServed(handler)) [[unlikely]] {
    kReportScriptError(not_served, 0);
    return 0;
  }
  return handler;
}

// A call of a value-yielding table (function, table A, table B).
[[gnu::always_inline]] inline uint32_t CallValueHandler(const vdk::guest::ImageTable& table,
                                                        uint32_t owner, uint32_t node,
                                                        uint32_t result) {
  const uint32_t first = node + kNodeSize;
  const uint32_t handler = HandlerOf(table, At<ScriptNode>(node).payload);
  if (handler == 0) return SkipCallArguments(first);
  return vdk::guest::Call<FunctionFn>(handler, owner, first, result);
}

}  // namespace

uint32_t SetProcedureStatus(uint32_t status) {
  vdk::guest::Enter(kSetProcedureStatus);
  *kProcedureStatus = static_cast<uint8_t>(status);
  return status & 0xFF;
}
VDK_GUEST_FUNCTION(kSetProcedureStatus, SetProcedureStatus);

uint32_t GetProcedureStatus() {
  vdk::guest::Enter(kGetProcedureStatus);
  return *kProcedureStatus;
}
VDK_GUEST_FUNCTION(kGetProcedureStatus, GetProcedureStatus);

// Bit 0x04 never leaves a procedure call.
uint32_t CallProcedureNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallProcedureNode);
  const uint32_t first = node + kNodeSize;
  const uint32_t handler = HandlerOf(kProcedureTable, At<ScriptNode>(node).payload);
  SetProcedureStatus(0);
  const uint32_t next = handler == 0 ? SkipCallArguments(first)
                                     : vdk::guest::Call<ProcedureFn>(handler, owner, first, result);
  StoreStatus(result, GetProcedureStatus() & 0xFB);
  return next;
}
VDK_GUEST_FUNCTION(kCallProcedureNode, CallProcedureNode);

uint32_t CallFunctionNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallFunctionNode);
  return CallValueHandler(kFunctionTable, owner, node, result);
}
VDK_GUEST_FUNCTION(kCallFunctionNode, CallFunctionNode);

uint32_t CallTableANode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallTableANode);
  return CallValueHandler(kValueTableA, owner, node, result);
}
VDK_GUEST_FUNCTION(kCallTableANode, CallTableANode);

uint32_t CallTableBNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallTableBNode);
  return CallValueHandler(kValueTableB, owner, node, result);
}
VDK_GUEST_FUNCTION(kCallTableBNode, CallTableBNode);

// The truth word lives on the guest stack; the call yields the integer 1 or 0.
uint32_t CallConditionNode(uint32_t owner, uint32_t node, uint32_t result) {
  vdk::guest::Enter(kCallConditionNode);
  const uint32_t first = node + kNodeSize;
  vdk::guest::StackLocal<vdk::be_u32> truth;
  const uint32_t handler =
      HandlerOf(kConditionTable, At<ScriptNode>(node).payload, kErrorConditionNotServed);
  const uint32_t next = handler == 0
                            ? SkipCallArguments(first)
                            : vdk::guest::Call<ConditionFn>(handler, owner, first, truth.address());
  const ValueRef value(result);
  value->word[0] = *truth != 0 ? 1u : 0u;
  value->type = kIntegerValue;
  return next;
}
VDK_GUEST_FUNCTION(kCallConditionNode, CallConditionNode);

void SetPendingTarget(uint32_t owner, uint32_t target) {
  vdk::guest::Enter(kSetPendingTarget);
  *kPendingTarget = target == owner ? 0 : target;
}
VDK_GUEST_FUNCTION(kSetPendingTarget, SetPendingTarget);

void ResolveBuiltinTarget(uint32_t flag, uint32_t default_object, uint32_t target_word) {
  vdk::guest::Enter(kResolveBuiltinTarget);
  const uint32_t pending = *kPendingTarget;
  if (pending == 0) {
    At<vdk::be_u32>(target_word) = default_object;
  } else if ((flag & 0xFF) != 0) {
    At<vdk::be_u32>(target_word) = pending;
    *kPendingTarget = 0;
  }
}
VDK_GUEST_FUNCTION(kResolveBuiltinTarget, ResolveBuiltinTarget);

uint32_t GetProcedureFlags(uint32_t index) {
  vdk::guest::Enter(kGetProcedureFlags);
  return TableFlag(kProcedureTable, index);
}
VDK_GUEST_FUNCTION(kGetProcedureFlags, GetProcedureFlags);

uint32_t GetFunctionFlags(uint32_t index) {
  vdk::guest::Enter(kGetFunctionFlags);
  return TableFlag(kFunctionTable, index);
}
VDK_GUEST_FUNCTION(kGetFunctionFlags, GetFunctionFlags);

uint32_t GetProcedureHandler(uint32_t index) {
  vdk::guest::Enter(kGetProcedureHandler);
  return TableWord(kProcedureTable, index);
}
VDK_GUEST_FUNCTION(kGetProcedureHandler, GetProcedureHandler);

uint32_t GetFunctionHandler(uint32_t index) {
  vdk::guest::Enter(kGetFunctionHandler);
  return TableWord(kFunctionTable, index);
}
VDK_GUEST_FUNCTION(kGetFunctionHandler, GetFunctionHandler);

}  // namespace tavo::script::interpreter
